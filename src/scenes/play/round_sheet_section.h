#pragma once
// The result sheet's table on a result panel, between the values row and the buttons.
class Component;
class RoundSheetTable;

RoundSheetTable* BuildRoundSheetSection(const Component* panel);
