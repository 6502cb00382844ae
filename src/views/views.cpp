// Subsystem library "views".
namespace trafi::views {
int linkAnchor() { return 0; }
}
