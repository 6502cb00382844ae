// Subsystem library "online".
namespace trafi::online {
int linkAnchor() { return 0; }
}
