#include "support/filebytes.h"

namespace trafi {

FileBytes::~FileBytes()
{
    if (m_map)
        m_file.unmap(m_map);
}

bool FileBytes::open(const QString &path, QString *error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    m_size = m_file.size();
    if (m_size > 0)
        m_map = m_file.map(0, m_size, QFileDevice::MapPrivateOption);
    if (m_map)
        return true;
    m_copy = m_file.readAll();
    if (m_file.error() != QFileDevice::NoError) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}

} // namespace trafi
