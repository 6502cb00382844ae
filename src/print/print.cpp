// Subsystem library "print".
namespace trafi::print {
int linkAnchor() { return 0; }
}
