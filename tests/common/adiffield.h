#pragma once
// One ADIF field as the services write it, for the report and inbox fixtures.
#include <QByteArray>

namespace trafi::testing {

// "<NAME:len>value", or "<NAME:len:T>value" with a type indicator as LoTW writes dates.
inline QByteArray adifField(const char *name, const QByteArray &value, const char *type = nullptr)
{
    return '<' + QByteArray(name) + ':' + QByteArray::number(value.size()) + (type ? ':' + QByteArray(type) : "")
        + '>' + value;
}

} // namespace trafi::testing
