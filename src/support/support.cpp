#include <cfloat>

// The logbook file and the station coordinates hold x87 80-bit extended values.
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended type");

