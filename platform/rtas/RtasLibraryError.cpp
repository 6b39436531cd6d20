/*
 * Hands the message to std::runtime_error, whose what() returns it.
 */
#include "platform/rtas/RtasLibraryError.h"

RtasLibraryError::RtasLibraryError (const std::string& what) : std::runtime_error (what) {}
