#pragma once
// The one question before every ADIF export, in trafilog and in trafimig:
// keep the slashed zeros of the logbook or write plain zeros.

class QWidget;

namespace trafi {
class Interaction;
}

namespace trafi::adif {

enum class ZeroChoice { Slashed, Plain, Cancel };

ZeroChoice askExportZeros(Interaction &ui, QWidget *parent);

} // namespace trafi::adif
