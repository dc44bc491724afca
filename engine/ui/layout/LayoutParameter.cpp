/*
 * Creates layout parameters and copies them. The base clone() serves the subclasses too: it asks
 * the virtual createCloneInstance() for an empty object, then the virtual copyProperties() to fill
 * it, so a new subclass has to override both to be cloned whole. The linear and relative
 * constructors set the type tag that getLayoutType() returns.
 */
#include "engine/ui/layout/LayoutParameter.h"

#include <new>

namespace veved2d {
namespace ui {

const Margin Margin::ZERO = Margin();

namespace {

template <class T>
T* createAutoreleasedParameter()
{
    // A failed allocation gives null instead of throwing; create() and clone() hand that null on
    // to the caller.
    auto* parameter = new (std::nothrow) T();
    if (parameter)
        parameter->autorelease();
    return parameter;
}

} // namespace

LayoutParameter::LayoutParameter() = default;

LayoutParameter::~LayoutParameter() = default;

LayoutParameter* LayoutParameter::create() { return createAutoreleasedParameter<LayoutParameter>(); }

LayoutParameter* LayoutParameter::clone()
{
    LayoutParameter* copy = createCloneInstance();
    if (copy)
        copy->copyProperties(this);
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return LayoutParameter::create(); }

void LayoutParameter::copyProperties(LayoutParameter* model)
{
    // A null model leaves the margin as it was.
    if (model)
        _margin = model->_margin;
}

LinearLayoutParameter::LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }

LinearLayoutParameter::~LinearLayoutParameter() = default;

LinearLayoutParameter* LinearLayoutParameter::create() { return createAutoreleasedParameter<LinearLayoutParameter>(); }

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return LinearLayoutParameter::create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    // A model of another class gives its margin alone: the cast yields null and the gravity here
    // stays unchanged.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model))
        _linearGravity = linear->_linearGravity;
}

RelativeLayoutParameter::RelativeLayoutParameter() { _layoutParameterType = Type::RELATIVE; }

RelativeLayoutParameter::~RelativeLayoutParameter() = default;

RelativeLayoutParameter* RelativeLayoutParameter::create()
{
    return createAutoreleasedParameter<RelativeLayoutParameter>();
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return RelativeLayoutParameter::create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        // The placed flag is left out because it belongs to a running layout pass, not to the
        // parameter's settings.
        _relativeAlign = relative->_relativeAlign;
        _relativeLayoutName = relative->_relativeLayoutName;
        _relativeWidgetName = relative->_relativeWidgetName;
    }
}

} // namespace ui
} // namespace veved2d
