// Subsystem library "geo".
namespace trafi::geo {
int linkAnchor() { return 0; }
}
