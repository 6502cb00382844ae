/*
 * Answers whether the internet looks reachable: from a test override when one is set, else from
 * Qt's network-information backend.
 */
#include "ui/netcheck.h"

#include <QNetworkInformation>

namespace trafi {

namespace {
std::function<bool()> &checkOverride()
{
    static std::function<bool()> f;
    return f;
}
}  // namespace

bool InternetAvailable()
{
    if (checkOverride())
        return checkOverride()();
    // The backend is loaded once, on the first call made without an override.
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return true;
    const auto r = info->reachability();
    // Disconnected, Local and Site give false; a missing backend or Unknown gives true.
    return r == QNetworkInformation::Reachability::Online
           || r == QNetworkInformation::Reachability::Unknown;
}

void SetInternetCheck(std::function<bool()> check)
{
    checkOverride() = std::move(check);
}

}  // namespace trafi
