#pragma once
// The online windows in the shell: commands, child windows and gallery.
#include <QByteArray>

namespace trafi {

void RegisterOnlineWindows();

// A burst of cluster lines in the real format (a few spots of every band,
// a line that is not a spot), used by the gallery and the benchmark.
QByteArray sampleSpotBurst();

}  // namespace trafi
