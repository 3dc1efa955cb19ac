#pragma once

#include <QString>
#include <stdexcept>

// An error of the order database: the connection, the statement or the result's
// columns. Its message is fit to show to the user and never carries the password.
class DatabaseError : public std::runtime_error
{
public:
    enum class Kind
    {
        Connection, // could not connect, or the connection was lost
        Statement,  // the server rejected or failed the statement
        Field,      // a column is missing from the result or of the wrong type
    };

    // An empty message becomes a sentence with the error number, so that a box always says something.
    DatabaseError(Kind kind, const QString& message, unsigned int code = 0)
        : std::runtime_error(describe(message, code).toStdString())
        , m_kind(kind)
        , m_code(code)
        , m_message(describe(message, code))
    {}

    // The error of a refresh or a connect that ran out of its time: the server did not answer.
    static DatabaseError noAnswer(unsigned int seconds);

    Kind kind() const { return m_kind; }
    // The client library's or server's error number, 0 where there is none.
    unsigned int code() const { return m_code; }
    QString message() const { return m_message; }
    // A short name for the kind, for the error box.
    QString kindName() const;
    // True for errors that mean the connection is gone, or out of step with the server
    // (any error of the client library's own), and must be opened anew.
    bool connectionLost() const;

private:
    static QString describe(const QString& message, unsigned int code);

    Kind m_kind;
    unsigned int m_code;
    QString m_message;
};
