// What the Win32 stand-in claims about Windows, checked against Windows
// itself: this one source runs natively against the sim and, built with
// mingw-w64, under Wine. Message sequences (of the messages the sim
// simulates), rectangles, class rules, key translation, window text, icons,
// command-line splitting, UTF-8 conversion and registry reads must come out
// the same in both.

#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_recorder.h"
#include "sequence_check.h"

namespace {

using sim_test::ExpectedMessage;
using sim_test::kDefWindowProc;
using sim_test::kLParam;
using sim_test::kSent;
using sim_test::kWParam;

// Name of the recording class that SetUp registers through sim_test::RegisterRecordingClass and
// TearDown unregisters. Create builds every fixture window from it, so each message those windows
// receive lands in sim_test::RecordedMessages.
constexpr wchar_t kRecorderClass[] = L"QUENLO_EFFECTS_RECORDER";

// NOTE: undocumented WINDOWPOS flags that Windows reports in
// WM_WINDOWPOSCHANGED for what didn't change.
constexpr UINT kNoClientSize = 0x0800;
// These two flags are ORed with SWP_ flags in the expected WM_WINDOWPOSCHANGED values.
// kNoClientSize appears when only the position changed, as in the move-only case. kNoClientMove
// appears when only the size changed, as in the child filling its parent. Both appear when neither
// changed, as when a window is shown or hidden.
constexpr UINT kNoClientMove = 0x1000;

// Each test makes its own windows of a recording class and leaves nothing
// behind (under Wine the platform keeps its state between tests).
class PlatformEffects : public ::testing::Test {
 protected:
  // The class is registered before anything else, because Create needs it. The recording is
  // cleared next. AnswerMessage(0, 0) is the call the tests use to stop scripting an answer, so
  // each test starts with no scripted reply.
  void SetUp() override {
    sim_test::RegisterRecordingClass(kRecorderClass);
    sim_test::ClearRecordedMessages();
    sim_test::AnswerMessage(0, 0);
  }

  // The scripted answer is reset first, so a refusal left by a test cannot answer the destruction
  // messages sent below. Windows are destroyed newest first, so a child goes before the parent it
  // was created under. IsWindow skips handles that a test, or a parent's destruction, already
  // removed. The class is unregistered only after its windows are gone; the class test shows that
  // unregistering fails with ERROR_CLASS_HAS_WINDOWS while any remain.
  void TearDown() override {
    sim_test::AnswerMessage(0, 0);
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
      if (IsWindow(*it)) DestroyWindow(*it);
    }
    UnregisterClassW(kRecorderClass, GetModuleHandleW(nullptr));
    // Nothing posted may reach the next test.
    MSG message;
    // Draining removes posted messages and any WM_QUIT a test posted but never read, so the next
    // test's GetMessageW loop starts empty.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // The handle is kept only when creation succeeds, so windows_ never holds null. The caption
  // "effects" is the text that the WM_NCCREATE test expects the default procedure to store.
  HWND Create(DWORD style, int x, int y, int width, int height,
              HWND parent = nullptr) {
    HWND window = CreateWindowExW(0, kRecorderClass, L"effects", style, x, y,
                                  width, height, parent, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window) windows_.push_back(window);
    return window;
  }

  // The window has no WS_VISIBLE, so it starts hidden. Its window rectangle is (10, 10) to (1290,
  // 730).
  HWND CreateTopLevel() {
    return Create(WS_OVERLAPPEDWINDOW, 10, 10, 1280, 720);
  }

  // A zeroed rectangle is returned if GetWindowRect fails, so comparisons fail instead of reading
  // garbage.
  static RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
  }

  // GetClientRect always reports left and top as 0, so right and bottom are the client width and
  // height.
  static RECT ClientRect(HWND window) {
    RECT rect = {};
    GetClientRect(window, &rect);
    return rect;
  }

  // WM_SIZE's lParam for the window's client area now.
  static LPARAM ClientSize(HWND window) {
    // Width goes in the low word and height in the high word, as WM_SIZE packs them. For example,
    // a 1264 by 681 client area gives MAKELPARAM(1264, 681).
    RECT client = ClientRect(window);
    return MAKELPARAM(client.right, client.bottom);
  }

  // WM_MOVE's lParam: the client area's origin in the parent's client
  // coordinates (the screen's for a top-level window).
  static LPARAM ClientOrigin(HWND window) {
    // The client origin is converted to screen coordinates, then back into the parent's client
    // coordinates when there is a parent. A child placed at its parent's client origin therefore
    // yields (0, 0), matching the WM_MOVE values the child tests expect.
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    if (HWND parent = GetParent(window)) ScreenToClient(parent, &origin);
    return MAKELPARAM(origin.x, origin.y);
  }

  // Handles in creation order: the fixture's own plus those a test pushes itself. TearDown walks
  // this list backwards.
  std::vector<HWND> windows_;
};

// RECT has no operator==, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right &&
         a.bottom == b.bottom;
}

// --- Creation ---------------------------------------------------------------

TEST_F(PlatformEffects, HiddenOverlappedWindowGetsNoSizeOrMoveAtCreation) {
  // A hidden overlapped window gets no WM_SIZE or WM_MOVE during creation, unlike the child in the
  // next test. WM_GETMINMAXINFO comes first, before WM_NCCREATE.
  const ExpectedMessage kCreateOverlapped[] = {
      {WM_GETMINMAXINFO, kSent},
      {WM_NCCREATE, kSent},
      {WM_NCCALCSIZE, kSent | kWParam, FALSE},
      {WM_CREATE, kSent},
  };
  HWND window = CreateTopLevel();
  ASSERT_NE(window, nullptr);

  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(), kCreateOverlapped);
  // The window rectangle is exactly what was asked: 10 + 1280 = 1290 and 10 + 720 = 730.
  EXPECT_TRUE(SameRect(WindowRect(window), {10, 10, 1290, 730}));
  EXPECT_FALSE(IsWindowVisible(window));
  RECT client = ClientRect(window);
  // The client area is positive but smaller than the window on both axes, because the overlapped
  // frame and caption take part of it. No exact size is compared.
  EXPECT_GT(client.right, 0);
  EXPECT_LT(client.right, 1280);
  EXPECT_LT(client.bottom, 720);
}

TEST_F(PlatformEffects, ChildGetsSizeAndMoveAndItsParentIsTold) {
  HWND parent = CreateTopLevel();
  // Clearing after the parent exists leaves only the child's creation and the parent's notice in
  // the recording.
  sim_test::ClearRecordedMessages();

  HWND child = Create(WS_CHILD, 0, 0, 100, 100, parent);
  ASSERT_NE(child, nullptr);

  const std::vector<ExpectedMessage> kCreateChild = {
      {WM_NCCREATE, kSent, 0, 0, child},
      {WM_NCCALCSIZE, kSent | kWParam, FALSE, 0, child},
      {WM_CREATE, kSent, 0, 0, child},
      {WM_SIZE, kSent | kWParam | kLParam, SIZE_RESTORED, MAKELPARAM(100, 100),
       child},
      {WM_MOVE, kSent | kWParam | kLParam, 0, MAKELPARAM(0, 0), child},
      {WM_PARENTNOTIFY, kSent | kWParam | kLParam, MAKEWPARAM(WM_CREATE, 0),
       reinterpret_cast<LPARAM>(child), parent},
  };
  // The parent's WM_PARENTNOTIFY comes after all of the child's own creation messages. Its lParam
  // is the child's handle.
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(), kCreateChild);
  // At the parent's client origin.
  POINT origin = {0, 0};
  // A child created at (0, 0) sits at its parent's client origin in screen coordinates, so its
  // window rectangle is that point plus 100 by 100.
  ClientToScreen(parent, &origin);
  EXPECT_TRUE(SameRect(WindowRect(child),
                       {origin.x, origin.y, origin.x + 100, origin.y + 100}));
}

// One way to refuse creation: the message whose answer is scripted, the value answered, and the
// messages expected before the window is gone.
struct RefusalCase {
  const char* name;
  UINT message;
  LRESULT answer;
  std::vector<ExpectedMessage> expected;
};

TEST_F(PlatformEffects, RefusedCreationEndsWithNcDestroyOnly) {
  const RefusalCase kCases[] = {
      {"WM_NCCREATE answers FALSE",
       WM_NCCREATE,
       FALSE,
       {{WM_GETMINMAXINFO, kSent},
        {WM_NCCREATE, kSent},
        {WM_NCDESTROY, kSent}}},
      {"WM_CREATE answers -1",
       WM_CREATE,
       -1,
       {{WM_GETMINMAXINFO, kSent},
        {WM_NCCREATE, kSent},
        {WM_NCCALCSIZE, kSent | kWParam, FALSE},
        {WM_CREATE, kSent},
        {WM_NCDESTROY, kSent}}},
  };
  // Each case scripts one refusal. The failed CreateWindowExW returns null, so Create adds nothing
  // to windows_. Either way, WM_NCDESTROY is the only destruction message; no WM_DESTROY is sent.
  for (const RefusalCase& test : kCases) {
    SCOPED_TRACE(test.name);
    sim_test::ClearRecordedMessages();
    sim_test::AnswerMessage(test.message, test.answer);

    EXPECT_EQ(CreateTopLevel(), nullptr);

    // The refusal is cleared at once, so windows made later in this test or in TearDown are not
    // refused.
    sim_test::AnswerMessage(0, 0);
    EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(), test.expected);
  }
}

struct TextCase {
  const char* name;
  bool procedure_answers_nccreate;  // TRUE, without DefWindowProcW
  std::wstring text;
};

// The caption passed to CreateWindowExW becomes the window text only when DefWindowProcW handles
// WM_NCCREATE. The first case scripts message 0, so WM_NCCREATE passes through. The second answers
// TRUE itself, and the text stays empty.
TEST_F(PlatformEffects, DefaultProcedureGivesTheWindowItsTextAtNcCreate) {
  const TextCase kCases[] = {
      {"WM_NCCREATE passed to DefWindowProcW", false, L"effects"},
      {"WM_NCCREATE answered by the procedure", true, L""},
  };
  for (const TextCase& test : kCases) {
    SCOPED_TRACE(test.name);
    sim_test::AnswerMessage(test.procedure_answers_nccreate ? WM_NCCREATE : 0,
                            TRUE);
    HWND window = CreateTopLevel();
    sim_test::AnswerMessage(0, 0);
    ASSERT_NE(window, nullptr);

    // The buffer is prefilled, so a call that wrote nothing would show "unchanged". GetWindowTextW
    // returns the length without the terminator: 7 for "effects" and 0 for the empty text.
    wchar_t text[32] = L"unchanged";
    EXPECT_EQ(GetWindowTextW(window, text, 32),
              static_cast<int>(test.text.size()));
    EXPECT_EQ(std::wstring(text), test.text);
  }
  // A buffer too small: the text is cut and terminated.
  HWND window = CreateTopLevel();
  // With room for 4 characters, 3 are copied ("eff") plus the terminator, and 3 is returned. The
  // prefilled "abc" proves the buffer was rewritten.
  wchar_t text[4] = L"abc";
  EXPECT_EQ(GetWindowTextW(window, text, 4), 3);
  EXPECT_EQ(std::wstring(text), L"eff");
}

// --- Moving and sizing ------------------------------------------------------

TEST_F(PlatformEffects, MovingAndSizingAHiddenWindowSendsPositionMessages) {
  HWND window = CreateTopLevel();
  HWND child = Create(WS_CHILD, 0, 0, 100, 100, window);
  RECT client = ClientRect(window);

  // A hidden child filling the parent's client area: only its size changes.
  sim_test::ClearRecordedMessages();
  // The child already sits at (0, 0), so only its size changes. That is why SWP_NOMOVE and
  // kNoClientMove are reported and no WM_MOVE follows. SWP_NOREDRAW appears because the windows
  // are hidden. WM_SIZE is marked kDefWindowProc because it is sent while the default procedure
  // handles WM_WINDOWPOSCHANGED.
  MoveWindow(child, 0, 0, client.right, client.bottom, TRUE);
  const ExpectedMessage kSizeChild[] = {
      {WM_WINDOWPOSCHANGING, kSent | kWParam, SWP_NOZORDER | SWP_NOACTIVATE},
      {WM_NCCALCSIZE, kSent | kWParam, TRUE},
      {WM_WINDOWPOSCHANGED, kSent | kWParam,
       kNoClientMove | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER |
           SWP_NOMOVE},
      {WM_SIZE, kSent | kDefWindowProc | kWParam | kLParam, SIZE_RESTORED,
       MAKELPARAM(client.right, client.bottom)},
  };
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(child), kSizeChild);
  // The child's client rectangle now equals the parent's, since a WS_CHILD with no border has no
  // frame.
  EXPECT_TRUE(SameRect(ClientRect(child), client));

  // The top-level window moved and sized: it asks for its limits, then
  // hears of the move before the size.
  sim_test::ClearRecordedMessages();
  // The expected rectangle is 100 + 1920 = 2020 by 50 + 1080 = 1130. Unlike the child, a top-level
  // window is asked WM_GETMINMAXINFO, and its WM_MOVE comes before WM_SIZE. ClientOrigin and
  // ClientSize are read when the vector is built, after the call, so they describe the new
  // geometry.
  SetWindowPos(window, nullptr, 100, 50, 1920, 1080,
               SWP_NOZORDER | SWP_NOACTIVATE);
  const std::vector<ExpectedMessage> kMoveAndSize = {
      {WM_WINDOWPOSCHANGING, kSent | kWParam, SWP_NOZORDER | SWP_NOACTIVATE},
      {WM_GETMINMAXINFO, kSent | kDefWindowProc},
      {WM_NCCALCSIZE, kSent | kWParam, TRUE},
      {WM_WINDOWPOSCHANGED, kSent | kWParam,
       SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE},
      {WM_MOVE, kSent | kDefWindowProc | kLParam, 0, ClientOrigin(window)},
      {WM_SIZE, kSent | kDefWindowProc | kWParam | kLParam, SIZE_RESTORED,
       ClientSize(window)},
  };
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(window), kMoveAndSize);
  EXPECT_TRUE(SameRect(WindowRect(window), {100, 50, 2020, 1130}));

  // Moved only: no WM_NCCALCSIZE, no WM_SIZE.
  sim_test::ClearRecordedMessages();
  // The size equals the current size, so only the position changes. SWP_NOSIZE and kNoClientSize
  // are reported, and neither WM_NCCALCSIZE nor WM_SIZE is sent.
  MoveWindow(window, 20, 30, 1920, 1080, TRUE);
  const std::vector<ExpectedMessage> kMoveOnly = {
      {WM_WINDOWPOSCHANGING, kSent | kWParam, SWP_NOZORDER | SWP_NOACTIVATE},
      {WM_GETMINMAXINFO, kSent | kDefWindowProc},
      {WM_WINDOWPOSCHANGED, kSent | kWParam,
       kNoClientSize | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER |
           SWP_NOSIZE},
      {WM_MOVE, kSent | kDefWindowProc | kLParam, 0, ClientOrigin(window)},
  };
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(window), kMoveOnly);

  // Nothing changed: no WM_WINDOWPOSCHANGED at all.
  sim_test::ClearRecordedMessages();
  // The same call again changes nothing. WM_WINDOWPOSCHANGING and WM_GETMINMAXINFO are still sent,
  // but no WM_WINDOWPOSCHANGED follows.
  MoveWindow(window, 20, 30, 1920, 1080, TRUE);
  const ExpectedMessage kNoChange[] = {
      {WM_WINDOWPOSCHANGING, kSent | kWParam, SWP_NOZORDER | SWP_NOACTIVATE},
      {WM_GETMINMAXINFO, kSent | kDefWindowProc},
  };
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(window), kNoChange);
}

TEST_F(PlatformEffects, ReparentingKeepsThePositionInTheNewParent) {
  HWND parent = CreateTopLevel();
  HWND child = Create(WS_CHILD, 0, 0, 100, 100, parent);
  HWND popup = Create(WS_POPUP, 30, 40, 50, 60);
  sim_test::ClearRecordedMessages();

  // To the parent it already has: a z-order move that changes nothing.
  SetParent(child, parent);
  // Even with an unchanged parent, SetParent sends WM_WINDOWPOSCHANGING with SWP_NOSIZE and
  // WM_CHILDACTIVATE. Nothing moves, so no WM_WINDOWPOSCHANGED is sent.
  const ExpectedMessage kSameParent[] = {
      {WM_WINDOWPOSCHANGING, kSent | kWParam, SWP_NOSIZE},
      {WM_CHILDACTIVATE, kSent},
  };
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(child), kSameParent);

  // A popup at (30, 40) on the screen lands at (30, 40) in the client area.
  SetParent(popup, parent);
  // The popup's screen coordinates are kept as client coordinates in the new parent. It ends at
  // the parent's client origin plus (30, 40), with its 50 by 60 size unchanged.
  POINT expected = {30, 40};
  ClientToScreen(parent, &expected);
  EXPECT_TRUE(SameRect(WindowRect(popup), {expected.x, expected.y,
                                           expected.x + 50, expected.y + 60}));
}

// The Flutter view's road: a visible child parked under the message-only
// parent, hosted by a hidden top-level window.
TEST_F(PlatformEffects, ReparentingAVisibleChildHidesAndShowsItAgain) {
  HWND parent = CreateTopLevel();
  // HWND_MESSAGE as the parent makes the child a message-only window. It is created with
  // WS_VISIBLE, which matters for the hide and show around the reparenting.
  HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, HWND_MESSAGE);
  ASSERT_NE(child, nullptr);
  sim_test::ClearRecordedMessages();

  SetParent(child, parent);

  // Hidden and shown again without position messages (its parents are
  // hidden), moved to where it was in its old parent's client area.
  const ExpectedMessage kReparent[] = {
      {WM_SHOWWINDOW, kSent | kWParam, FALSE},
      {WM_WINDOWPOSCHANGING, kSent | kWParam, SWP_NOSIZE},
      {WM_CHILDACTIVATE, kSent},
      {WM_WINDOWPOSCHANGED, kSent | kWParam,
       kNoClientSize | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOSIZE},
      {WM_MOVE, kSent | kDefWindowProc | kLParam, 0, MAKELPARAM(0, 0)},
      {WM_SHOWWINDOW, kSent | kWParam, TRUE},
  };
  // The WM_MOVE lParam is (0, 0) because the child keeps the (0, 0) it had in its old parent. No
  // redraw flag or WM_WINDOWPOSCHANGED for the show is sent, since the new parent is hidden.
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(child), kReparent);
  EXPECT_EQ(GetParent(child), parent);
  POINT origin = {0, 0};
  ClientToScreen(parent, &origin);
  EXPECT_TRUE(SameRect(WindowRect(child),
                       {origin.x, origin.y, origin.x + 100, origin.y + 100}));
  // IsWindowVisible needs every ancestor visible, so it is false here. The WS_VISIBLE style bit
  // itself survives the hide and show.
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  EXPECT_TRUE(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE);
}

// --- Showing, activation and focus
// --------------------------------------------

TEST_F(PlatformEffects, ShowingAHiddenWindowActivatesItAndSendsItsFirstSize) {
  HWND window = CreateTopLevel();
  sim_test::ClearRecordedMessages();

  // ShowWindow returns the previous visibility, so the first show answers FALSE.
  EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));

  // Activation happens inside the show, between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
  // WM_SETFOCUS comes from the default handling of WM_ACTIVATE, and its wParam of 0 means nothing
  // had focus. WM_SIZE then WM_MOVE follow, sent by the show itself and not by the default
  // procedure. This is the reverse of the order SetWindowPos produces.
  const std::vector<ExpectedMessage> kFirstShow = {
      {WM_SHOWWINDOW, kSent | kWParam, TRUE},
      {WM_WINDOWPOSCHANGING, kSent | kWParam,
       SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE},
      {WM_ACTIVATEAPP, kSent | kWParam, TRUE},
      {WM_NCACTIVATE, kSent | kWParam, TRUE},
      {WM_ACTIVATE, kSent | kWParam, WA_ACTIVE},
      {WM_SETFOCUS, kSent | kDefWindowProc | kWParam, 0},
      {WM_WINDOWPOSCHANGED, kSent | kWParam,
       kNoClientMove | kNoClientSize | SWP_SHOWWINDOW | SWP_NOZORDER |
           SWP_NOMOVE | SWP_NOSIZE},
      {WM_SIZE, kSent | kWParam | kLParam, SIZE_RESTORED, ClientSize(window)},
      {WM_MOVE, kSent | kLParam, 0, ClientOrigin(window)},
  };
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(), kFirstShow);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_EQ(GetFocus(), window);

  // Shown already: nothing happens, and the answer says it was visible.
  sim_test::ClearRecordedMessages();
  // A second show of a visible window sends nothing and answers TRUE, because the window was
  // visible.
  EXPECT_TRUE(ShowWindow(window, SW_SHOWNORMAL));
  EXPECT_TRUE(sim_test::RecordedMessages().empty());
}

// The hidden top-level window is activated first, and its default procedure gives it focus. Focus
// then moves to the child: WM_KILLFOCUS names the child and WM_SETFOCUS names the window it came
// from. SetFocus returns that window as the previous focus. The window stays hidden yet active.
TEST_F(PlatformEffects, FocusingAChildActivatesItsHiddenTopLevelWindow) {
  HWND window = CreateTopLevel();
  HWND child = Create(WS_CHILD, 0, 0, 100, 100, window);
  sim_test::ClearRecordedMessages();

  // The answer is the focus before: the top-level window took it while
  // being activated.
  EXPECT_EQ(SetFocus(child), window);

  // NOTE: WM_NCACTIVATE's wParam says whether the window is the foreground
  // one, which under Wine depends on the X server's focus: not compared.
  const std::vector<ExpectedMessage> kFocusChild = {
      {WM_ACTIVATEAPP, kSent | kWParam, TRUE, 0, window},
      {WM_NCACTIVATE, kSent, 0, 0, window},
      {WM_ACTIVATE, kSent | kWParam, WA_ACTIVE, 0, window},
      {WM_SETFOCUS, kSent | kDefWindowProc | kWParam, 0, 0, window},
      {WM_KILLFOCUS, kSent | kWParam, reinterpret_cast<WPARAM>(child), 0,
       window},
      {WM_SETFOCUS, kSent | kWParam, reinterpret_cast<WPARAM>(window), 0,
       child},
  };
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(), kFocusChild);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_EQ(GetFocus(), child);
}

// The host's whole road for its window: the view hosted, focused, and the
// window shown.
TEST_F(PlatformEffects, HostingAChildThenShowingTheWindow) {
  // The child is created visible under the message-only parent. client is read before any change;
  // the child is later sized to fill it.
  HWND window = CreateTopLevel();
  HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, HWND_MESSAGE);
  RECT client = ClientRect(window);
  sim_test::ClearRecordedMessages();

  SetParent(child, window);
  MoveWindow(child, 0, 0, client.right, client.bottom, TRUE);
  SetFocus(child);
  ShowWindow(window, SW_SHOWNORMAL);

  // Handles as wParam values, for the focus messages that name the window losing or gaining focus.
  const WPARAM kChild = reinterpret_cast<WPARAM>(child);
  const WPARAM kWindow = reinterpret_cast<WPARAM>(window);
  const std::vector<ExpectedMessage> kHostAndShow = {
      // SetParent: hidden, moved in, shown (all under hidden parents).
      {WM_SHOWWINDOW, kSent | kWParam, FALSE, 0, child},
      {WM_WINDOWPOSCHANGING, kSent | kWParam, SWP_NOSIZE, 0, child},
      {WM_CHILDACTIVATE, kSent, 0, 0, child},
      {WM_WINDOWPOSCHANGED, kSent | kWParam,
       kNoClientSize | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOSIZE, 0, child},
      {WM_MOVE, kSent | kDefWindowProc, 0, 0, child},
      {WM_SHOWWINDOW, kSent | kWParam, TRUE, 0, child},
      // MoveWindow: the child fills the client area.
      {WM_WINDOWPOSCHANGING, kSent | kWParam, SWP_NOZORDER | SWP_NOACTIVATE, 0,
       child},
      {WM_NCCALCSIZE, kSent | kWParam, TRUE, 0, child},
      // No redrawing: the parent is hidden.
      {WM_WINDOWPOSCHANGED, kSent | kWParam,
       kNoClientMove | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOACTIVATE |
           SWP_NOMOVE,
       0, child},
      {WM_SIZE, kSent | kDefWindowProc | kLParam, 0, ClientSize(window), child},
      // SetFocus: the hidden window is activated first.
      {WM_ACTIVATEAPP, kSent | kWParam, TRUE, 0, window},
      {WM_NCACTIVATE, kSent, 0, 0, window},
      {WM_ACTIVATE, kSent | kWParam, WA_ACTIVE, 0, window},
      {WM_SETFOCUS, kSent | kDefWindowProc | kWParam, 0, 0, window},
      {WM_KILLFOCUS, kSent | kWParam, kChild, 0, window},
      {WM_SETFOCUS, kSent | kWParam, kWindow, 0, child},
      // ShowWindow: already active, so no activation; its first size.
      {WM_SHOWWINDOW, kSent | kWParam, TRUE, 0, window},
      {WM_WINDOWPOSCHANGING, kSent | kWParam,
       SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE, 0, window},
      {WM_WINDOWPOSCHANGED, kSent | kWParam,
       kNoClientMove | kNoClientSize | SWP_SHOWWINDOW | SWP_NOZORDER |
           SWP_NOMOVE | SWP_NOSIZE,
       0, window},
      {WM_SIZE, kSent | kLParam, 0, ClientSize(window), window},
      {WM_MOVE, kSent | kLParam, 0, ClientOrigin(window), window},
  };
  // The whole host sequence is one recording across all four calls, so any reordering between them
  // fails. The final WM_SIZE and WM_MOVE of the window are read after the show, when its geometry
  // is final.
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(), kHostAndShow);
}

// --- Destruction
// ------------------------------------------------------------------

TEST_F(PlatformEffects, ClosingTheActiveWindowHidesDeactivatesAndDestroys) {
  HWND window = CreateTopLevel();
  HWND child = Create(WS_CHILD, 0, 0, 100, 100, window);
  // Setup: the window is shown and active, and focus sits on its child. Then the recording is
  // cleared.
  ShowWindow(window, SW_SHOWNORMAL);
  SetFocus(child);
  sim_test::ClearRecordedMessages();

  // The default procedure destroys the window on WM_CLOSE.
  SendMessageW(window, WM_CLOSE, 0, 0);

  // kDefWindowProc marks messages sent while the default procedure handles WM_CLOSE. Every message
  // after WM_CLOSE itself carries it.
  const unsigned kInClose = kSent | kDefWindowProc;
  // The window is hidden first. It is then deactivated, with WM_ACTIVATEAPP FALSE since no other
  // window of the thread takes over. Next the child loses focus to nothing (wParam 0). Only then
  // does destruction begin.
  const std::vector<ExpectedMessage> kClose = {
      {WM_CLOSE, kSent, 0, 0, window},
      {WM_WINDOWPOSCHANGING, kInClose | kWParam,
       SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE,
       0, window},
      {WM_WINDOWPOSCHANGED, kInClose | kWParam,
       kNoClientMove | kNoClientSize | SWP_HIDEWINDOW | SWP_NOACTIVATE |
           SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE,
       0, window},
      {WM_NCACTIVATE, kInClose | kWParam, FALSE, 0, window},
      {WM_ACTIVATE, kInClose | kWParam, WA_INACTIVE, 0, window},
      {WM_ACTIVATEAPP, kInClose | kWParam, FALSE, 0, window},
      {WM_KILLFOCUS, kInClose | kWParam, 0, 0, child},
      // WM_DESTROY top down, WM_NCDESTROY bottom up.
      {WM_DESTROY, kInClose, 0, 0, window},
      {WM_DESTROY, kInClose, 0, 0, child},
      {WM_NCDESTROY, kInClose, 0, 0, child},
      {WM_NCDESTROY, kInClose, 0, 0, window},
  };
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(), kClose);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(child));
  // With the only visible window gone, nothing is active and nothing has focus.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(PlatformEffects, DestroyingTheActiveWindowActivatesAnotherOne) {
  // shown is visible and active at first. SetFocus then activates the hidden window even though it
  // is not visible, as the ASSERT confirms.
  HWND shown = CreateTopLevel();
  ShowWindow(shown, SW_SHOWNORMAL);
  HWND hidden = CreateTopLevel();
  SetFocus(hidden);
  ASSERT_EQ(GetActiveWindow(), hidden);
  sim_test::ClearRecordedMessages();

  DestroyWindow(hidden);

  // In the activation messages, lParam names the other window: the window being deactivated hears
  // which one takes over, and vice versa.
  const LPARAM from_hidden = reinterpret_cast<LPARAM>(hidden);
  const LPARAM from_shown = reinterpret_cast<LPARAM>(shown);
  // Activation is handed to shown before hidden gets WM_DESTROY. Focus follows through the default
  // handling of WM_ACTIVATE (kDefWindowProc). No WM_ACTIVATEAPP is sent, because the thread keeps
  // an active window.
  const std::vector<ExpectedMessage> kHandOver = {
      {WM_NCACTIVATE, kSent | kWParam | kLParam, FALSE, from_shown, hidden},
      {WM_ACTIVATE, kSent | kWParam | kLParam, WA_INACTIVE, from_shown, hidden},
      {WM_NCACTIVATE, kSent | kWParam | kLParam, TRUE, from_hidden, shown},
      {WM_ACTIVATE, kSent | kWParam | kLParam, WA_ACTIVE, from_hidden, shown},
      {WM_KILLFOCUS, kSent | kDefWindowProc | kWParam,
       reinterpret_cast<WPARAM>(shown), 0, hidden},
      {WM_SETFOCUS, kSent | kDefWindowProc | kWParam,
       reinterpret_cast<WPARAM>(hidden), 0, shown},
      {WM_DESTROY, kSent, 0, 0, hidden},
      {WM_NCDESTROY, kSent, 0, 0, hidden},
  };
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(), kHandOver);
  EXPECT_EQ(GetActiveWindow(), shown);
  EXPECT_EQ(GetFocus(), shown);
}

// A window procedure that destroys its own window again, once, while
// `reentered_message` reaches it, after recording the message.
UINT reentered_message = 0;
// Results of the nested DestroyWindow, read by the test after the outer call returns.
BOOL reentered_answer = FALSE;
DWORD reentered_error = 0;

LRESULT CALLBACK ReenteringProcedure(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) {
  // The message is recorded before the nested destruction, so it appears in the log ahead of the
  // messages that destruction sends.
  LRESULT result =
      sim_test::RecordingProcedure(window, message, wparam, lparam);
  if (message == reentered_message) {
    // The trigger is cleared before the nested call. Without this, the nested call's own
    // WM_DESTROY or WM_NCDESTROY would fire it again without end.
    reentered_message = 0;
    // The last error is cleared first, so reentered_error shows only what the nested DestroyWindow
    // set.
    SetLastError(0);
    reentered_answer = DestroyWindow(window);
    reentered_error = GetLastError();
  }
  return result;
}

// One reentry case: the message that triggers the nested DestroyWindow, whether the window is a
// child or has one, and the last error the outer call leaves.
struct ReentryCase {
  const char* name;
  UINT reentered_message;
  bool child;      // the window is a child of a recording window
  bool has_child;  // the window has a child of its own
  // The outer call's last error: it finds the window gone after WM_DESTROY.
  DWORD outer_error;
};

// Each DestroyWindow starts the destruction over (Wine's order): the
// parent's notice, WM_DESTROY, and WM_NCDESTROY once the window's children
// are gone; both calls answer TRUE.
TEST_F(PlatformEffects, DestroyWindowReenteredDuringDestructionStartsOver) {
  // A separate class routes messages through ReenteringProcedure, which still records them. It is
  // unregistered at the end of the test, once all its windows are gone.
  constexpr wchar_t kReenteringClass[] = L"QUENLO_EFFECTS_REENTERING";
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = ReenteringProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kReenteringClass;
  ASSERT_NE(RegisterClassW(&window_class), 0);
  const ReentryCase kCases[] = {
      {"from WM_DESTROY", WM_DESTROY, false, false,
       ERROR_INVALID_WINDOW_HANDLE},
      {"from WM_NCDESTROY", WM_NCDESTROY, false, false, 0},
      {"a child, from WM_DESTROY", WM_DESTROY, true, false,
       ERROR_INVALID_WINDOW_HANDLE},
      {"a child, from WM_NCDESTROY", WM_NCDESTROY, true, false, 0},
      {"with a child, from WM_DESTROY", WM_DESTROY, false, true,
       ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const ReentryCase& test : kCases) {
    SCOPED_TRACE(test.name);
    // A parent exists only in the child cases. It is a recording window, so its WM_PARENTNOTIFY
    // shows up in the log.
    HWND parent = test.child ? CreateTopLevel() : nullptr;
    HWND window = CreateWindowExW(
        0, kReenteringClass, L"", test.child ? WS_CHILD : WS_OVERLAPPEDWINDOW,
        0, 0, 100, 100, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    // The window is pushed so TearDown would clean it up if an assertion stopped the loop early.
    // After a successful destruction, IsWindow makes TearDown skip it.
    windows_.push_back(window);
    HWND child =
        test.has_child ? Create(WS_CHILD, 0, 0, 10, 10, window) : nullptr;
    sim_test::ClearRecordedMessages();
    // The trigger is armed only after creation, so creation messages cannot fire it.
    reentered_message = test.reentered_message;
    reentered_answer = FALSE;

    SetLastError(0);
    // The outer call still answers TRUE. In the WM_DESTROY cases it finds the window gone on
    // return and sets ERROR_INVALID_WINDOW_HANDLE. In the WM_NCDESTROY cases it leaves the error
    // at 0.
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), test.outer_error);
    EXPECT_TRUE(reentered_answer);
    EXPECT_EQ(reentered_error, 0u);
    EXPECT_FALSE(IsWindow(window));

    // Example trace, "with a child, from WM_DESTROY": outer WM_DESTROY(window); inner
    // WM_DESTROY(window); child's WM_DESTROY and WM_NCDESTROY; then WM_NCDESTROY(window) once.
    // From WM_NCDESTROY, the outer WM_NCDESTROY comes before the inner sequence instead. The final
    // WM_NCDESTROY pushed below is the inner call's.
    std::vector<ExpectedMessage> expected;
    auto start_over = [&] {
      if (parent) {
        expected.push_back({WM_PARENTNOTIFY, kSent | kWParam | kLParam,
                            MAKEWPARAM(WM_DESTROY, 0),
                            reinterpret_cast<LPARAM>(window), parent});
      }
      expected.push_back({WM_DESTROY, kSent, 0, 0, window});
    };
    start_over();
    if (test.reentered_message == WM_NCDESTROY) {
      expected.push_back({WM_NCDESTROY, kSent, 0, 0, window});
    }
    start_over();  // the inner call
    if (child) {
      expected.push_back({WM_DESTROY, kSent, 0, 0, child});
      expected.push_back({WM_NCDESTROY, kSent, 0, 0, child});
    }
    expected.push_back({WM_NCDESTROY, kSent, 0, 0, window});
    EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(), expected);
  }
  // The trigger is disarmed so no later message in the process sets off a destruction.
  reentered_message = 0;
  UnregisterClassW(kReenteringClass, GetModuleHandleW(nullptr));
}

// --- The queue
// ------------------------------------------------------------------------

TEST_F(PlatformEffects, PostedMessagesComeBeforeTheQuitMessage) {
  HWND window = CreateTopLevel();
  sim_test::ClearRecordedMessages();
  // The quit is requested before the message is posted. Even so, the posted message is read first,
  // because WM_QUIT is delivered only when the queue has nothing else.
  PostQuitMessage(7);
  ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 2, 3));

  MSG message = {};
  ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
  EXPECT_EQ(message.hwnd, window);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));
  sim_test::Dispatch(message);
  // GetMessageW answers FALSE for WM_QUIT and carries the exit code, 7, in wParam.
  EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);

  // Only the posted message reaches the recording, marked kPosted. WM_QUIT is never dispatched.
  const ExpectedMessage kPosted[] = {
      {WM_USER + 1, sim_test::kPosted | kWParam | kLParam, 2, 3},
  };
  EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(), kPosted);
}

// -1, not 0: a failed GetMessageW is no quit message.
TEST_F(PlatformEffects, GetMessageForAWindowThatIsGoneFailsWithMinusOne) {
  HWND window = CreateTopLevel();
  ASSERT_TRUE(DestroyWindow(window));
  PostQuitMessage(0);

  MSG message = {};
  SetLastError(0);
  // Filtering on a destroyed window fails with -1 and ERROR_INVALID_WINDOW_HANDLE. The quit
  // message stays queued, so the unfiltered call that follows still returns it as FALSE and leaves
  // the queue empty.
  EXPECT_EQ(GetMessageW(&message, window, 0, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
}

// One translation case: the key message posted, its wParam and lParam, what TranslateMessage
// answers, and the character message expected with its character.
struct TranslationCase {
  const char* name;
  UINT message;
  WPARAM key;
  LPARAM lparam;  // repeat count 1, the key's scan code and flags
  BOOL answer;
  UINT character_message;  // what the translation posts; 0: nothing
  WPARAM character;
};

TEST_F(PlatformEffects, TranslatingAKeyDownPostsItsCharacterBehindTheQueue) {
  // NOTE: no modifier or lock key is down (nothing presses one, natively or
  // under Wine), so a letter gives its lowercase character.
  const TranslationCase kCases[] = {
      {"letter", WM_KEYDOWN, 'A', 0x001E0001, TRUE, WM_CHAR, 'a'},
      {"digit", WM_KEYDOWN, '7', 0x00080001, TRUE, WM_CHAR, '7'},
      {"space", WM_KEYDOWN, VK_SPACE, 0x00390001, TRUE, WM_CHAR, ' '},
      {"enter", WM_KEYDOWN, VK_RETURN, 0x001C0001, TRUE, WM_CHAR, '\r'},
      {"backspace", WM_KEYDOWN, VK_BACK, 0x000E0001, TRUE, WM_CHAR, '\b'},
      {"tab", WM_KEYDOWN, VK_TAB, 0x000F0001, TRUE, WM_CHAR, '\t'},
      {"escape", WM_KEYDOWN, VK_ESCAPE, 0x00010001, TRUE, WM_CHAR, 0x1B},
      {"arrow: no character", WM_KEYDOWN, VK_LEFT, 0x014B0001, TRUE, 0, 0},
      {"shift: no character", WM_KEYDOWN, VK_SHIFT, 0x002A0001, TRUE, 0, 0},
      {"key-up: no character", WM_KEYUP, 'A', 0xC01E0001, TRUE, 0, 0},
      {"system key-down", WM_SYSKEYDOWN, 'A', 0x201E0001, TRUE, WM_SYSCHAR,
       'a'},
      {"system key-up", WM_SYSKEYUP, 'A', 0xE01E0001, TRUE, 0, 0},
      {"a character is not translated again", WM_CHAR, 'a', 0x001E0001, TRUE, 0,
       0},
      {"not a keyboard message", WM_USER + 1, 'A', 0x001E0001, FALSE, 0, 0},
  };
  // This marker is posted right after the key. A character appearing after it proves that
  // TranslateMessage posts to the back of the queue.
  constexpr UINT kPostedAfterTheKey = WM_USER + 2;
  HWND window = CreateTopLevel();
  // The default procedure would open the system menu for Alt+A.
  sim_test::AnswerMessage(WM_SYSCHAR, 0);
  for (const TranslationCase& test : kCases) {
    SCOPED_TRACE(test.name);
    sim_test::ClearRecordedMessages();
    ASSERT_TRUE(PostMessageW(window, test.message, test.key, test.lparam));
    ASSERT_TRUE(PostMessageW(window, kPostedAfterTheKey, 0, 0));
    // The quit is posted last and delivered only once the queue is empty, so the loop also
    // dispatches any character TranslateMessage adds.
    PostQuitMessage(0);

    // The message loop of every Win32 program.
    std::vector<BOOL> answers;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      // An answer is kept for every message, but only the first is checked, since it belongs to
      // the case's own message. Every case but the non-keyboard message answers TRUE, including
      // those that post no character.
      answers.push_back(TranslateMessage(&message));
      sim_test::Dispatch(message);
    }

    const unsigned kPostedWith = sim_test::kPosted | kWParam | kLParam;
    // The expected order is the key, then the marker, then the character. The character message
    // reuses the key's lParam unchanged.
    std::vector<ExpectedMessage> expected = {
        {test.message, kPostedWith, test.key, test.lparam, window},
        {kPostedAfterTheKey, sim_test::kPosted, 0, 0, window},
    };
    if (test.character_message) {
      expected.push_back({test.character_message, kPostedWith, test.character,
                          test.lparam, window});
    }
    EXPECT_MESSAGE_SEQUENCE(sim_test::RecordedMessages(), expected);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.front(), test.answer);
  }
}

// --- Classes
// ---------------------------------------------------------------------------

TEST_F(PlatformEffects, ClassRulesOfRegistrationAndUnregistration) {
  // Registration, lookup, the icon and unregistration are checked on one class. The icon is loaded
  // from group 101, which the executable holds.
  constexpr wchar_t kClass[] = L"QUENLO_EFFECTS_CLASS";
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(101));
  window_class.lpszClassName = kClass;
  ASSERT_NE(window_class.hIcon, nullptr);
  ASSERT_NE(RegisterClassW(&window_class), 0);

  SetLastError(0);
  // Registering the same class again fails with ERROR_CLASS_ALREADY_EXISTS.
  EXPECT_EQ(RegisterClassW(&window_class), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  WNDCLASSW found = {};
  // GetClassInfoW finds the class under the executable's module. With a null module it finds only
  // system classes such as "STATIC".
  EXPECT_TRUE(GetClassInfoW(instance, kClass, &found));
  EXPECT_EQ(found.hInstance, instance);
  // Without a module only the system's classes are found.
  EXPECT_FALSE(GetClassInfoW(nullptr, kClass, &found));
  EXPECT_TRUE(GetClassInfoW(nullptr, L"STATIC", &found));

  HWND window = CreateWindowExW(0, kClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                100, nullptr, nullptr, instance, nullptr);
  ASSERT_NE(window, nullptr);
  // The window shows its class's icon.
  EXPECT_EQ(GetClassLongPtrW(window, GCLP_HICON),
            reinterpret_cast<ULONG_PTR>(window_class.hIcon));
  SetLastError(0);
  // Unregistering fails with ERROR_CLASS_HAS_WINDOWS while a window of the class exists. A null
  // module still finds the class here, as the successful unregistration after DestroyWindow shows.
  EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));

  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
  SetLastError(0);
  // Once gone, a second unregistration fails with ERROR_CLASS_DOES_NOT_EXIST. Lookup and window
  // creation fail as well.
  EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  EXPECT_FALSE(GetClassInfoW(instance, kClass, &found));
  EXPECT_EQ(CreateWindowExW(0, kClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                            nullptr, nullptr, instance, nullptr),
            nullptr);
}

// --- Resources
// ------------------------------------------------------------------------

struct IconCase {
  // One icon lookup: the module asked (null for system icons), the icon's id or name, and whether
  // a handle is expected.
  const char* name;
  HINSTANCE instance;
  const wchar_t* icon;
  bool exists;
};

// The executable holds icon group 101 only (the Windows build links the
// application icon into this test for that).
TEST(ResourceEffects, LoadIconFindsOnlyTheIconsThatAModuleHolds) {
  HINSTANCE exe = GetModuleHandleW(nullptr);
  HINSTANCE user32 = GetModuleHandleW(L"user32.dll");
  ASSERT_NE(user32, nullptr);
  const IconCase kCases[] = {
      {"the executable's icon group", exe, MAKEINTRESOURCEW(101), true},
      {"an id that the executable lacks", exe, MAKEINTRESOURCEW(102), false},
      {"a name that the executable lacks", exe, L"APP", false},
      {"a system icon asked of the executable", exe, IDI_APPLICATION, false},
      {"a system icon without a module", nullptr, IDI_APPLICATION, true},
      {"the last system icon", nullptr, IDI_WINLOGO, true},
      {"past the system icons", nullptr, MAKEINTRESOURCEW(32520), false},
      {"the executable's id without a module", nullptr, MAKEINTRESOURCEW(101),
       false},
      {"a system icon from User32.dll", user32, IDI_APPLICATION, true},
      {"the executable's id from User32.dll", user32, MAKEINTRESOURCEW(101),
       false},
  };
  // The last error is cleared first, so the failure cases check the error set by LoadIconW itself.
  for (const IconCase& test : kCases) {
    SCOPED_TRACE(test.name);
    SetLastError(0);
    HICON icon = LoadIconW(test.instance, test.icon);
    if (test.exists) {
      EXPECT_NE(icon, nullptr);
      // Shared: loaded again, the same icon.
      EXPECT_EQ(LoadIconW(test.instance, test.icon), icon);
    } else {
      EXPECT_EQ(icon, nullptr);
      // NOTE: Wine's answer for any icon a module lacks.
      EXPECT_EQ(GetLastError(),
                static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    }
  }
}

// --- Command line
// ----------------------------------------------------------------------

std::wstring Wide(const std::u16string& text) {
  // Each UTF-16 unit is copied into one wchar_t with no decoding, so a surrogate pair stays two
  // units. The u16string literals stay the same units whatever the width of wchar_t.
  return std::wstring(text.begin(), text.end());
}

struct SplitCase {
  const char* name;
  std::u16string command_line;
  std::vector<std::u16string> arguments;
};

TEST(CommandLineEffects, SplitsByTheWindowsRules) {
  // Worked example: `a\\"b c"` has two backslashes before a quote, which give one backslash while
  // the quote opens quoting, so the result is `a\b c`. `a\\\"b` has three, which give one
  // backslash and a literal quote: `a\"b`. The program name ends at its closing quote with
  // backslashes kept, and a leading blank gives an empty program name.
  const SplitCase kCases[] = {
      {"plain", u"prog a b", {u"prog", u"a", u"b"}},
      {"quoted program with a space",
       u"\"C:\\Program Files\\q.exe\" x",
       {u"C:\\Program Files\\q.exe", u"x"}},
      {"program name keeps backslashes and ends at its quote",
       u"\"C:\\dir\\\"rest x",
       {u"C:\\dir\\", u"rest", u"x"}},
      {"quoted argument", u"prog \"a b\" c", {u"prog", u"a b", u"c"}},
      {"2n backslashes before a quote",
       u"prog a\\\\\"b c\"",
       {u"prog", u"a\\b c"}},
      {"2n+1 backslashes before a quote",
       u"prog a\\\\\\\"b",
       {u"prog", u"a\\\"b"}},
      {"backslashes before other text",
       u"prog a\\\\b\\",
       {u"prog", u"a\\\\b\\"}},
      {"empty quoted argument", u"prog \"\" x", {u"prog", u"", u"x"}},
      {"doubled quote inside quotes", u"prog \"a\"\"b\"", {u"prog", u"a\"b"}},
      {"doubled quote ends the quoted part",
       u"prog \"a\"\"b c\"",
       {u"prog", u"a\"b", u"c"}},
      {"three quotes", u"prog \"\"\"a", {u"prog", u"\"a"}},
      {"tabs and trailing blanks", u"prog\t a \t b  ", {u"prog", u"a", u"b"}},
      {"unterminated quote", u"prog \"a b", {u"prog", u"a b"}},
      {"program name only", u"prog", {u"prog"}},
      {"leading blank", u" a b", {u"", u"a", u"b"}},
      {"non-ASCII and a surrogate pair",
       u"prog \u00e9 \U0001F600",
       {u"prog", u"\u00e9", u"\U0001F600"}},
  };
  for (const SplitCase& test : kCases) {
    SCOPED_TRACE(test.name);
    int count = -1;
    std::wstring command_line = Wide(test.command_line);
    // count receives the argument count. The returned array is freed with one LocalFree, so the
    // strings are copied into split first.
    wchar_t** arguments = CommandLineToArgvW(command_line.c_str(), &count);
    ASSERT_NE(arguments, nullptr);
    std::vector<std::wstring> split(arguments, arguments + count);
    // The array is checked to end with a null pointer just past the last argument.
    EXPECT_EQ(arguments[count], nullptr);
    LocalFree(arguments);

    std::vector<std::wstring> expected;
    for (const std::u16string& argument : test.arguments) {
      expected.push_back(Wide(argument));
    }
    // The vectors are compared whole. Only the count is printed on failure, since wide strings do
    // not stream into the message.
    EXPECT_TRUE(split == expected) << "got " << split.size() << " arguments";
  }
}

TEST(CommandLineEffects, EmptyCommandLineGivesTheExecutablesPath) {
  int count = -1;
  // An empty command line yields one argument: the running executable's path, which ends in .exe
  // under Wine as well.
  wchar_t** arguments = CommandLineToArgvW(L"", &count);
  ASSERT_NE(arguments, nullptr);
  EXPECT_EQ(count, 1);
  std::wstring path = arguments[0];
  LocalFree(arguments);
  EXPECT_NE(path.find(L".exe"), std::wstring::npos);
}

// --- UTF-8 conversion
// ------------------------------------------------------------------

struct ConversionCase {
  // One UTF-8 conversion: the UTF-16 text, whether WC_ERR_INVALID_CHARS is set, the size expected,
  // and the bytes without the terminator.
  const char* name;
  std::u16string text;
  bool strict;
  int answer;  // with length -1: bytes including the terminator; 0 failure
  std::string bytes;
};

TEST(TextConversionEffects, WideCharToMultiByteToUtf8) {
  // Sizes include the terminator: "abc" gives 3 + 1 = 4, and é, € and the emoji give 2 + 3 + 4 + 1
  // = 10. Leniently, an unpaired surrogate becomes the 3-byte replacement character plus the
  // terminator, 4. Strictly, it fails with 0.
  const ConversionCase kCases[] = {
      {"ASCII", u"abc", true, 4, "abc"},
      {"two, three and four bytes", u"\u00e9\u20ac\U0001F600", true, 10,
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"empty: the terminator alone", u"", true, 1, ""},
      {"unpaired high surrogate, strict",
       std::u16string(u"a") + char16_t(0xD800) + u"b", true, 0, ""},
      {"unpaired low surrogate, strict", std::u16string(1, char16_t(0xDC00)),
       true, 0, ""},
      {"high surrogate at the end, strict",
       std::u16string(u"ab") + char16_t(0xD83D), true, 0, ""},
      {"unpaired surrogate, lenient", std::u16string(1, char16_t(0xD800)),
       false, 4, "\xEF\xBF\xBD"},
  };
  for (const ConversionCase& test : kCases) {
    SCOPED_TRACE(test.name);
    std::wstring text = Wide(test.text);
    DWORD flags = test.strict ? WC_ERR_INVALID_CHARS : 0;
    SetLastError(0);
    // The first call passes a null buffer and length -1, so it only measures, terminator included.
    int size = WideCharToMultiByte(CP_UTF8, flags, text.c_str(), -1, nullptr, 0,
                                   nullptr, nullptr);
    EXPECT_EQ(size, test.answer);
    // A strict failure reports ERROR_NO_UNICODE_TRANSLATION, and there is nothing to convert after
    // that.
    if (size == 0) {
      EXPECT_EQ(GetLastError(),
                static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
      continue;
    }
    // The buffer is prefilled with 0xFF, so any byte left unwritten would show in the comparison
    // with bytes plus the terminator.
    std::string converted(size, '\xff');
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, flags, text.c_str(), -1,
                                  converted.data(), size, nullptr, nullptr),
              size);
    EXPECT_EQ(converted, test.bytes + '\0');
    // The empty text is skipped, because the one-byte-short check below needs at least one byte.
    if (test.bytes.empty()) continue;
    // With an explicit length: no terminator; one byte short: failure.
    std::string exact(test.bytes.size(), '\xff');
    // With an explicit length, no terminator is written and the byte count alone is returned: 3
    // for "abc".
    EXPECT_EQ(
        WideCharToMultiByte(CP_UTF8, flags, text.c_str(),
                            static_cast<int>(text.size()), exact.data(),
                            static_cast<int>(exact.size()), nullptr, nullptr),
        static_cast<int>(test.bytes.size()));
    EXPECT_EQ(exact, test.bytes);
    SetLastError(0);
    // A buffer one byte too small fails with 0 and ERROR_INSUFFICIENT_BUFFER. For "abc", that
    // buffer holds 2 bytes.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, flags, text.c_str(),
                                  static_cast<int>(text.size()), exact.data(),
                                  static_cast<int>(exact.size()) - 1, nullptr,
                                  nullptr),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  }
}

// --- Registry
// ----------------------------------------------------------------------------

struct RegistryCase {
  const char* name;
  const wchar_t* value_name;
  DWORD flags;
  LSTATUS answer;
  DWORD value;  // when the answer is ERROR_SUCCESS
};

TEST(RegistryEffects, RegGetValueAdmitsOnlyTheTypesAsked) {
  constexpr wchar_t kKey[] = L"Software\\QuenloEffectsTest";
  // Anything left from an earlier run is deleted first. The result is ignored because the key
  // usually does not exist.
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  const DWORD dword = 7;
  // sizeof(text) covers the character and its terminator, so the stored value is 2 wide
  // characters, which the ERROR_MORE_DATA check reads back as its size.
  const wchar_t text[] = L"0";
  const BYTE binary[4] = {5, 0, 0, 0};
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Dword", REG_DWORD,
                            &dword, sizeof(dword)),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Text", REG_SZ, text,
                            sizeof(text)),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Binary", REG_BINARY,
                            binary, sizeof(binary)),
            ERROR_SUCCESS);
  // RRF_RT_REG_DWORD admits only REG_DWORD values. RRF_RT_DWORD also admits a 4-byte REG_BINARY,
  // so the binary bytes {5, 0, 0, 0} read back as 5. Value names match regardless of case.
  const RegistryCase kCases[] = {
      {"a DWORD", L"Dword", RRF_RT_REG_DWORD, ERROR_SUCCESS, 7},
      {"names ignore case", L"DWORD", RRF_RT_REG_DWORD, ERROR_SUCCESS, 7},
      {"text, DWORD asked", L"Text", RRF_RT_REG_DWORD, ERROR_UNSUPPORTED_TYPE,
       0},
      {"binary, DWORD asked", L"Binary", RRF_RT_REG_DWORD,
       ERROR_UNSUPPORTED_TYPE, 0},
      {"binary of 4 bytes, RRF_RT_DWORD", L"Binary", RRF_RT_DWORD,
       ERROR_SUCCESS, 5},
      {"missing value", L"Missing", RRF_RT_REG_DWORD, ERROR_FILE_NOT_FOUND, 0},
  };
  for (const RegistryCase& test : kCases) {
    SCOPED_TRACE(test.name);
    DWORD value = 0;
    // size is reset to the buffer's size for every case, because RegGetValueW writes the stored
    // size back into it.
    DWORD size = sizeof(value);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kKey, test.value_name, test.flags,
                           nullptr, &value, &size),
              test.answer);
    if (test.answer == ERROR_SUCCESS) {
      EXPECT_EQ(value, test.value);
    }
  }
  DWORD value = 0;
  DWORD size = sizeof(value);
  // A missing key gives the same ERROR_FILE_NOT_FOUND as a missing value.
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\QuenloNoSuchKey",
                         L"Dword", RRF_RT_REG_DWORD, nullptr, &value, &size),
            ERROR_FILE_NOT_FOUND);
  // A buffer too small for the text: its size comes back.
  size = 1;
  BYTE small[1];
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kKey, L"Text", RRF_RT_REG_SZ,
                         nullptr, small, &size),
            ERROR_MORE_DATA);
  // On ERROR_MORE_DATA, size receives the bytes the value needs: sizeof(text), terminator
  // included.
  EXPECT_EQ(size, sizeof(text));
  // The key is removed at the end and the removal is checked, so no key outlives the test.
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, kKey), ERROR_SUCCESS);
}

// --- Monitors
// -----------------------------------------------------------------------------

TEST(MonitorEffects, MonitorFromPointFindsTheNearestOrNone) {
  // MONITOR_DEFAULTTONEAREST returns a monitor even for a point far off every screen.
  // MONITOR_DEFAULTTONULL returns null for such a point.
  EXPECT_NE(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONEAREST), nullptr);
  EXPECT_NE(MonitorFromPoint({-50000, -50000}, MONITOR_DEFAULTTONEAREST),
            nullptr);
  EXPECT_EQ(MonitorFromPoint({-50000, -50000}, MONITOR_DEFAULTTONULL), nullptr);
  // The test expects the monitor nearest to (-50000, -50000) to be the same one that holds (0, 0).
  EXPECT_EQ(MonitorFromPoint({-50000, -50000}, MONITOR_DEFAULTTONEAREST),
            MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONEAREST));
}

}  // namespace
