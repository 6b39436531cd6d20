/*
 * Keeps the parameters added to a controllable, setting each one's transient flag as it is
 * appended, and hands the whole list to releaseParameters on destruction.
 */
#include "controllablelib/lib/BasicControllable.h"

namespace tvrControllableLib
{

BasicControllable::~BasicControllable()
{
    releaseParameters (parameters);
}

tvrControllableAPI::ParameterDef::Ptr BasicControllable::addParameter (tvrControllableAPI::ParameterDef* parameter, bool isTransient)
{
    parameter->setTransient (isTransient);
    parameters.add (parameter);
    return parameter;
}

} // namespace tvrControllableLib
