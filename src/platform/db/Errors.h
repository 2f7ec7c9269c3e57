#pragma once
// Exceptions of the data layer: the engine errors that windows turn into messages,
// and the silent abort that abandons an operation without a second message.

#include <QString>
#include <stdexcept>

namespace db {

// Thrown to abandon an operation silently (the user already saw why, or chose so).
struct Abort
{
};

// Any error with a message for the user.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
    QString message() const { return m_message; }
    // What the log keeps beside the message (the server's own words), empty when nothing.
    QString detail() const { return m_detail; }

protected:
    QString m_detail;

private:
    QString m_message;
};

// A statement the database refused, with the statement and the server's own text.
class SqlError : public Error
{
public:
    SqlError(const QString &message, const QString &sql, const QString &nativeCode);
    QString sql() const { return m_sql; }
    QString nativeCode() const { return m_nativeCode; }

private:
    QString m_sql;
    QString m_nativeCode;
};

// A row whose key (primary or unique index) another row already holds.
class KeyViolation : public SqlError
{
public:
    using SqlError::SqlError;
};

// The record is being edited in another session; user() names who holds it.
class RecordLocked : public Error
{
public:
    RecordLocked(const QString &table, const QString &key, const QString &user);
    QString table() const { return m_table; }
    QString key() const { return m_key; }
    QString user() const { return m_user; }

private:
    QString m_table, m_key, m_user;
};

// The record is already being edited by this same session (another window).
class RecordLockedBySelf : public Error
{
public:
    RecordLockedBySelf(const QString &table, const QString &key);
    QString table() const { return m_table; }
    QString key() const { return m_key; }

private:
    QString m_table, m_key;
};

// The record being edited or saved is no longer stored: another session deleted it. table()
// and key() name it as its lock does.
class RecordGone : public Error
{
public:
    RecordGone(const QString &message, const QString &table, const QString &key);
    QString table() const { return m_table; }
    QString key() const { return m_key; }

private:
    QString m_table, m_key;
};

// The record being saved or deleted is still stored, but not as this session read it: another
// session changed it since. Nothing was written; table() and key() name it as its lock does.
class RecordChanged : public Error
{
public:
    RecordChanged(bool deleting, const QString &table, const QString &key);
    QString table() const { return m_table; }
    QString key() const { return m_key; }

private:
    QString m_table, m_key;
};

// The database file or one of its indexes is damaged; the user must regenerate them.
class DamagedIndex : public SqlError
{
public:
    DamagedIndex(const QString &message, const QString &sql, const QString &nativeCode,
                 const QString &table);
    QString table() const { return m_table; }

private:
    QString m_table;
};

// A statement waited past the lock timeout for what another session holds (or the
// database was busy): the message names what waited.
class Busy : public SqlError
{
public:
    Busy(const QString &sql, const QString &nativeCode, const QString &table);
    QString table() const { return m_table; }

private:
    QString m_table;
};

// The database cannot be opened or reached.
class ConnectionError : public Error
{
public:
    using Error::Error;
};

// The server dropped the connection (stopped, restarted, a network cut). The unit of work in
// progress is lost whole (the server rolls it back) and nothing more runs in it; the next
// statement outside a unit of work connects again. stillDown(): that new connection was
// tried and the server did not answer yet. detail() holds the server's own words, for the
// log. (A statement outside a unit of work that the server refused only because it had
// ended the session is run again on a new connection when the server answers: no error.)
class ConnectionLost : public ConnectionError
{
public:
    explicit ConnectionLost(const QString &serverText, bool stillDown = false);
    bool stillDown() const { return m_stillDown; }

private:
    bool m_stillDown;
};

// While the connection was lost, another session took the lock of the record this one was
// editing: the changes cannot be saved. user() names the holder.
class RecordLockLost : public Error
{
public:
    RecordLockLost(const QString &table, const QString &key, const QString &user);
    QString table() const { return m_table; }
    QString key() const { return m_key; }
    QString user() const { return m_user; }

private:
    QString m_table, m_key, m_user;
};

} // namespace db
