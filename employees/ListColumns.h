#pragma once

#include "components/BrowseList.h"

namespace orvalis {

// A column of one of the employee windows' lists: `field` of the list's table (a field enum),
// laid in `indent` dialog units from the side it is aligned to, its header aligned alike unless
// told otherwise.
template <class Field>
BrowseColumn listColumn(const QString& header, Field field, int width, const QString& picture,
                        Qt::Alignment alignment = Qt::AlignLeft, int indent = 2,
                        std::optional<Qt::Alignment> headerAlignment = std::nullopt) {
    BrowseColumn c;
    c.header = header;
    c.field = int(field);
    c.width = width;
    c.picture = picture;
    c.alignment = alignment;
    c.indent = indent;
    c.headerAlignment = headerAlignment.value_or(alignment);
    return c;
}

} // namespace orvalis
