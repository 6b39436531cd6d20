/*
 * Stores the two stem formats as given, without checking them.
 */
#include "platform/rtas/CProcessType.h"

CProcessType::CProcessType (std::int32_t input, std::int32_t output) : inputStemFormat (input), outputStemFormat (output) {}

CProcessType::~CProcessType() = default;
