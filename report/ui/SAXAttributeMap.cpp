#include "report/ui/SAXAttributeMap.h"

#include "platform/xml/SaxReader.h"

void ReadSAXAttributes(std::span<const Xml::SaxAttribute> attributes, std::map<std::string, std::string>& map)
{
    for (const Xml::SaxAttribute& attribute : attributes) {
        if (attribute.localName.empty())
            continue;
        // emplace leaves an entry of the same name as it is.
        map.emplace(std::string(attribute.localName), attribute.value);
    }
}
