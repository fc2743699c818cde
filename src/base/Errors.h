#pragma once

#include <QString>
#include <exception>

// Base of the program's exceptions. Lower layers (files, configuration, sound
// device, decoder) raise these with a message for the user; the application's
// general error report shows the message in a message box.
class EDralError : public std::exception {
public:
    explicit EDralError(QString message, int code = 0);
    const QString& Message() const { return FMessage; }
    // The platform's result number where a library gave one (sound layers), else 0.
    int Code() const { return FCode; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
    int FCode;
};
