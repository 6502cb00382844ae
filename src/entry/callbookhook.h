#pragma once
// The callbook look-up as the entry dialogs see it. The program registers
// the service at start-up; with none registered (or none chosen) the dialogs
// ask nothing. The dialogs never wait: the answer comes later on the event
// loop, and what it brings only fills fields the operator left empty.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace trafi {

struct CallbookInfo {
    QString call;  // as asked
    bool found = false;
    QString name, qth, locator, iota, qslVia, state;
    int cqZone = 0;
    int ituZone = 0;
    int dxcc = 0;  // ADIF entity number, 0: not given
    QString photoUrl;
    bool lotw = false;
    bool eqsl = false;
    QString service;
    bool fromCache = false;
    QString status;  // one French line for the dialog (empty: nothing to say)
};

class ICallbookLookup {
public:
    using Done = std::function<void(const CallbookInfo &)>;
    virtual ~ICallbookLookup();
    // A service is chosen in the options.
    virtual bool enabled() const = 0;
    // Returns at once; done runs later unless context is destroyed first or
    // a newer look-up replaced this one.
    virtual void lookup(const QString &call, QObject *context, Done done) = 0;
};

// nullptr: no look-ups.
ICallbookLookup *CallbookLookup();
void SetCallbookLookup(std::unique_ptr<ICallbookLookup> lookup);

// The fields a callbook answer may fill, as the dialog holds them.
struct CallbookTargets {
    QString info;     // the information memo (first name, QTH, manager)
    QString locator;
    QString iota;
    QString cqZone;
    QString ituZone;
    QString state;    // WAS/DDFM
    bool operator==(const CallbookTargets &) const = default;
};
// Fills only what is empty; a zone still holding what the country of the
// prefix gave (countryCq/countryItu), not typed by the operator, takes the
// station's own zone. maxInfo: the length of the information memo.
CallbookTargets FillFromCallbook(const CallbookTargets &now, const CallbookInfo &info, const QString &countryCq,
                                 const QString &countryItu, int maxInfo);
// "Hans, Berlin, QSL via DL9ZZZ".
QString CallbookInfoText(const CallbookInfo &info);
// What the dialog shows beside its status: the user marks and the photo
// link, as rich text ("LoTW - eQSL - <a href=...>Photo</a>"); empty when
// there is nothing to show.
QString CallbookMarks(const CallbookInfo &info);

}  // namespace trafi
