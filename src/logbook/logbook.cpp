// Subsystem library "logbook".
namespace trafi::logbook {
int linkAnchor() { return 0; }
}
