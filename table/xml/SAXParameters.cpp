/*
 * Collects key and value texts into a property set by passing each piece up one level as its
 * element ends: Key and Value to Parameter, Parameter to Parameters, Parameters to the enclosing
 * IParameters. The start handlers clear what a pooled handler kept from its last element.
 */
#include "table/xml/SAXParameters.h"

namespace nsSAXParameters {

IParameters::~IParameters() = default;

int Parameters::onStartElement(IProperties&)
{
    m_properties.RemoveAll();
    return 1;
}

int Parameters::onEndElement()
{
    if (auto* target = dynamic_cast<IParameters*>(getParentHandler()))
        target->setParameters(m_properties);
    return 1;
}

int Parameter::onStartElement(IProperties&)
{
    m_strKey.clear();
    m_strValue.clear();
    return 1;
}

int Parameter::onEndElement()
{
    // A Parameter that had no Key inside it is stored under the empty key.
    if (auto* set = dynamic_cast<Parameters*>(getParentHandler()))
        set->GetProperties()[m_strKey] = m_strValue;
    return 1;
}

int Key::onStartElement(IProperties&)
{
    m_strText.clear();
    return 1;
}

int Key::onEndElement()
{
    if (auto* p = dynamic_cast<Parameter*>(getParentHandler()))
        p->SetKey(m_strText);
    return 1;
}

int Value::onStartElement(IProperties&)
{
    m_strText.clear();
    return 1;
}

int Value::onEndElement()
{
    if (auto* p = dynamic_cast<Parameter*>(getParentHandler()))
        p->SetValue(m_strText);
    return 1;
}

}  // namespace nsSAXParameters
