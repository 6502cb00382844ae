// Subsystem library "dxcc".
namespace trafi::dxcc {
int linkAnchor() { return 0; }
}
