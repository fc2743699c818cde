/*
 * Stores the message with a UTF-8 copy that what() returns.
 */
#include "base/Errors.h"

EDralError::EDralError(QString message, int code)
    : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()), FCode(code) {}
