/*
 * One high-resolution printer, created on first use and shared by every caller.
 */
#include "ui/printer.h"

#include <QPrinter>

namespace trafi {

QPrinter &DefaultPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

} // namespace trafi
