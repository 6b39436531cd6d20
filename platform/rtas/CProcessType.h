// A kind of process the RTAS plug-in library can build: the stem formats of its main input and
// main output. Effect types (CEffectType) add a name.
#pragma once

#include <cstdint>

class CProcessType
{
public:
    CProcessType (std::int32_t inputStemFormat, std::int32_t outputStemFormat);
    virtual ~CProcessType();

    CProcessType (const CProcessType&) = delete;
    CProcessType& operator= (const CProcessType&) = delete;

    std::int32_t GetInputStemFormat() const { return inputStemFormat; }
    std::int32_t GetOutputStemFormat() const { return outputStemFormat; }

private:
    const std::int32_t inputStemFormat;
    const std::int32_t outputStemFormat;
};
