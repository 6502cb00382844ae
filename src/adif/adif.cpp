// Subsystem library "adif".
namespace trafi::adif {
int linkAnchor() { return 0; }
}
