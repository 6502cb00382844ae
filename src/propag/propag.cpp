// Subsystem library "propag".
namespace trafi::propag {
int linkAnchor() { return 0; }
}
