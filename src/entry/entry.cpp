// Subsystem library "entry".
namespace trafi::entry {
int linkAnchor() { return 0; }
}
