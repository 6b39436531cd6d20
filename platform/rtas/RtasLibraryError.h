// The error the RTAS plug-in library raises when it is handed nothing to add (no stem record,
// no control), and which our stand-in also raises where a test asks it to.
#pragma once

#include <stdexcept>
#include <string>

class RtasLibraryError : public std::runtime_error
{
public:
    explicit RtasLibraryError (const std::string& what);
};
