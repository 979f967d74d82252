#pragma once

#include <QString>
#include <stdexcept>

// The error kinds the program raises; each carries its fixed message in UTF-8.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class TypeError : public Error {
public:
    using Error::Error;
};

class ValueError : public Error {
public:
    using Error::Error;
};

class IndexError : public Error {
public:
    using Error::Error;
};

// A name or key that is not there.
class LookupError : public Error {
public:
    using Error::Error;
};

// A read of an attribute (a setting) that was never stored.
class AttributeError : public Error {
public:
    using Error::Error;
};

class IoError : public Error {
public:
    using Error::Error;
};

class DecodeError : public Error {
public:
    using Error::Error;
};
