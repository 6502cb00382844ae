#pragma once
// The one question before every ADIF export, in trafilog and in trafimig:
// keep the slashed zeros of the logbook or write plain zeros.

class QWidget;

namespace trafi {
class Interaction;
}

namespace trafi::adif {

enum class ZeroChoice { Slashed, Plain, Cancel };

// `preselected` is the default command link (Slashed or Plain).
ZeroChoice askExportZeros(Interaction &ui, QWidget *parent, ZeroChoice preselected);

} // namespace trafi::adif
