#pragma once
// The one message child windows send to the main window: its codes (a
// closed window, the record count, a change, a save) and its messenger.
#include <QObject>

namespace trafi {

// Codes of the message child windows send to the main window.
namespace MainCode {
enum : int {
    CloseGrid = 1000,
    CloseSaisie = 1010,
    CloseFind = 1020,
    CloseBrowser = 1030,
    CloseDXCC = 1040,
    CloseDiplomes = 1050,
    CloseBilan = 1060,
    CloseContrees = 1070,
    CloseDivers = 1080,
    CloseChart = 1090,
    CloseManager = 1100,
    CloseRelais = 1110,
    CloseEuroLoc = 1120,
    EuroLocOpened = 1130,  // the European map opened from elsewhere
    CloseWorldMap = 1140,
    CloseWeb = 1150,
    ClosePropag = 1160,
    CloseCluster = 1170,
    RecordCount = 2000,    // value: the record count
    BrowserFromGrid = 2010,
    Changed = 2020,
    SaveNow = 2030,
};
}

// Child windows report here; the main window listens. Everything runs on the
// user-interface thread, so the main window has handled the code when
// SendToMain returns.
class MainMessenger : public QObject {
    Q_OBJECT
public:
    static MainMessenger *instance();
signals:
    void message(int code, qint64 value);
    // The setup dialog stored new defaults (DefaultData()): open entry
    // dialogs take over band, mode, reports, entry mode and keep options.
    void defaultsChanged();
};

void SendToMain(int code, qint64 value = 0);

} // namespace trafi
