// Subsystem library "awards".
namespace trafi::awards {
int linkAnchor() { return 0; }
}
