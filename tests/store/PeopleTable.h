/*
 * Builds the table definition shared by the store tests, and enums that name its fields and keys
 * by position. peopleTable() fills a store::TableDef with seven fields and five keys over the
 * physical table PEOPLE. The prefix parameter lets a test open a second handle on that same table
 * under another name.
 */
#pragma once

#include "store/Schema.h"

namespace orvalis::test {

// A small table for the store's tests: every field type and every kind of key.
inline store::TableDef peopleTable(const QString& prefix = QStringLiteral("PEO")) {
    using store::FieldDef;
    store::TableDef def;
    def.label = QStringLiteral("People");
    def.prefix = prefix;
    def.physicalName = QStringLiteral("PEOPLE");
    def.messageName = QStringLiteral("People");
    def.fields = {FieldDef::longField("ID"),     FieldDef::string("NAME", 10),
                  FieldDef::string("CITY", 10),  FieldDef::string("CODE", 5),
                  FieldDef::shortField("LEVEL"), FieldDef::decimal("AMOUNT", 3),
                  FieldDef::memo("NOTE", 20)};
    def.addKey({.name = "ById", .description = "By Id", .autoNumber = true}, {u"ID"});
    def.addKey({.name = "ByName", .description = "By Name"}, {u"NAME"});
    def.addKey({.name = "ByCityName", .description = "By City"}, {u"CITY", u"NAME"});
    def.addKey({.name = "ByCode", .description = "By Code", .unique = true}, {u"CODE"});
    def.addKey({.name = "ByAmount", .description = "By Amount", .unique = true}, {u"AMOUNT"});
    return def;
}

// These are positions in def.fields and in the order of the addKey calls. Tests pass them to
// setValue, setOrder and keys[], so both lists must keep this order.
enum PeopleField { ID, NAME, CITY, CODE, LEVEL, AMOUNT, NOTE };
enum PeopleKey { ById, ByName, ByCityName, ByCode, ByAmount };

} // namespace orvalis::test
