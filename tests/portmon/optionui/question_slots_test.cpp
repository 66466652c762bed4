// The slot table's lookup: a poll or withdrawal reaches a question only from
// the very asker that showed it.
#include "portmon/optionui/question_slots.h"

#include <gtest/gtest.h>

namespace {

using zk::optionui::Asker;
using zk::optionui::QuestionSlots;

// Slot 3 is filled for one asker, then Match looks up the same request for four askers that each
// differ from it in one of the three Asker fields; only the unchanged triple may find a slot.
TEST(QuestionSlots, OnlyTheSameProcessOfTheSameUserStartedAtTheSameTimeMatches) {
  zk::optui::OptUiRequest request;
  request.ipv4 = 0x7F000001;
  request.printerLine = u"Printer : P";
  const Asker asker{4242, 1000, 777};
  QuestionSlots slots;
  slots.Clear();
  slots.Fill(3, nullptr, request, asker);
  struct Case {
    const char* what;
    Asker asker;
    bool matches;
  };
  for (const Case& c : {Case{"the asker", asker, true},
                        Case{"a later process given the same id", {4242, 1000, 778}, false},
                        Case{"the same id of another user", {4242, 0, 777}, false},
                        Case{"another process", {4243, 1000, 777}, false}}) {
    SCOPED_TRACE(c.what);
    const auto found = slots.Match(request, c.asker);
    EXPECT_EQ(found.has_value(), c.matches);
    // Match returns the slot's index, so a hit must name 3, the slot Fill used.
    if (found) { EXPECT_EQ(*found, 3u); }
  }
}

}  // namespace
