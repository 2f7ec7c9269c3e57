#pragma once
// The error of a network operation, with a text for the log or the user.

#include <QString>
#include <stdexcept>

namespace net {

class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace net
