/*
 * Makes a page active and records each switch, in order, in pageChanges.
 */
#include "FakePageRoutineView.h"

void FakePageRoutineView::SetActivePage(int page) {
    activePage = page;
    pageChanges.push_back(page);
}
