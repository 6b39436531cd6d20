// Typed views of single values, list items and choices, for the owners of parameters.
#pragma once

#include "controllablelib/api/Parameter.h"

#include <memory>
#include <type_traits>

namespace tvrControllableHandle
{

// Common base that gives untyped access to the wrapped ParameterValue.
class ValueWrapper
{
public:
    virtual ~ValueWrapper() = default;
    virtual tvrControllableAPI::ParameterValue* getWrappedValue() const = 0;
};

// Reads and writes with the bool accessors when T is bool, and with the double accessors for any
// other T.
template <typename T>
class AbstractValueWrapper : public ValueWrapper
{
public:
    // isDefault: the wrapper stands for its parameter's default value.
    AbstractValueWrapper (tvrControllableAPI::ParameterValue* valueToWrap, bool isDefault)
        : value (valueToWrap), defaultFlag (isDefault ? 1 : 0)
    {
    }

    tvrControllableAPI::ParameterValue* getWrappedValue() const override { return value.get(); }

    T get() const
    {
        if constexpr (std::is_same_v<T, bool>)
            return value->getBool();
        else
            return value->getDouble();
    }

    // Setting a default also resets the current value, so a fresh parameter starts there.
    int set (T x)
    {
        // Only the wrapped value's status is returned. The status from writing the current value
        // is discarded.
        const int status = store (*value, x);
        // The current value is written only for a default wrapper, and only when the parameter has
        // a current value.
        if (defaultFlag == 1)
            if (auto* current = value->getParameter()->getValue())
                store (*current, x);
        return status;
    }

private:
    static int store (tvrControllableAPI::ParameterValue& target, T x)
    {
        if constexpr (std::is_same_v<T, bool>)
            return target.setBool (x);
        else
            return target.setDouble (x);
    }

    // A counted reference, so the wrapped value outlives any release by its parameter while the
    // wrapper exists.
    tvrControllableAPI::ParameterValue::Ptr value;
    // Holds 1 for a default wrapper and 0 otherwise. set tests it.
    int defaultFlag;
};

class FloatValueWrapper : public AbstractValueWrapper<double>
{
public:
    using AbstractValueWrapper::AbstractValueWrapper;
};

class BoolValueWrapper : public AbstractValueWrapper<bool>
{
public:
    using AbstractValueWrapper::AbstractValueWrapper;
};

// Stores the list and an index, not an item, so each get reads whatever item sits at that index
// now. Example: after item 0 is removed, index 0 reads what used to be item 1.
template <typename T>
class AbstractListValueWrapper
{
public:
    AbstractListValueWrapper (tvrControllableAPI::ParameterValueList* listToWrap, int indexToUse)
        : list (listToWrap), index (indexToUse)
    {
    }
    virtual ~AbstractListValueWrapper() = default;

    // The item at the index; 0 or false when there is none.
    T get() const
    {
        // getItem may return null, for example for an index past the end. That case yields T{}.
        auto item = list->getItem (index);
        if (item == nullptr)
            return T {};
        if constexpr (std::is_same_v<T, bool>)
            return item->getBool();
        else
            return item->getDouble();
    }

    int getIndex() const { return index; }

private:
    tvrControllableAPI::ParameterValueList::Ptr list;
    int index;
};

class FloatListValueWrapper : public AbstractListValueWrapper<double>
{
public:
    using AbstractListValueWrapper::AbstractListValueWrapper;
};

class BoolListValueWrapper : public AbstractListValueWrapper<bool>
{
public:
    using AbstractListValueWrapper::AbstractListValueWrapper;
};

// Adds values to a choices list and reads them back as list-item wrappers.
template <typename T, typename ListWrapper>
class AbstractChoicesWrapper
{
public:
    explicit AbstractChoicesWrapper (tvrControllableAPI::ParameterValueList* choicesToWrap) : choices (choicesToWrap) {}
    virtual ~AbstractChoicesWrapper() = default;

    // The index is not checked. A wrapper on a missing choice reads 0.
    std::unique_ptr<ListWrapper> getChoice (int index) const { return std::make_unique<ListWrapper> (choices.get(), index); }
    // Converts to double and appends through appendDouble, whatever T is.
    int append (T value) { return choices->appendDouble ((double) value); }
    int size() const { return choices->size(); }

private:
    tvrControllableAPI::ParameterValueList::Ptr choices;
};

class FloatChoicesWrapper : public AbstractChoicesWrapper<double, FloatListValueWrapper>
{
public:
    using AbstractChoicesWrapper::AbstractChoicesWrapper;
};

} // namespace tvrControllableHandle
