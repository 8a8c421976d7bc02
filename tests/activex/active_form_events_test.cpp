// The control's eight events, through a connected sink and not without one,
// and the key press a sink may change or swallow.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "activex_test_support.h"
#include "control/zelmap.h"
#include "support/records.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// A host window: an edit of its own beside the control's form.
struct Host {
  explicit Host(IActiveFormX* control) {
    Ref<IWidgetObject> site;
    EXPECT_EQ(control->QueryInterface(IID_IWidgetObject, site.out()), S_OK);
    EXPECT_EQ(site->GetWidget(&form), S_OK);
    window.resize(1000, 800);
    outside = new QLineEdit(&window);
    outside->setGeometry(0, 0, 100, 20);
    form->setParent(&window);
    RECT at{0, 30, 800, 630};
    site->SetObjectRects(&at);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  QWidget window;
  QLineEdit* outside = nullptr;
  QWidget* form = nullptr;
};

uint32_t Connect(IActiveFormX* control, RecordingSink* sink, HRESULT expected = S_OK) {
  Ref<IConnectionPointContainer> points;
  EXPECT_EQ(control->QueryInterface(IID_IConnectionPointContainer, points.out()), S_OK);
  Ref<IConnectionPoint> point;
  EXPECT_EQ(points->FindConnectionPoint(DIID_IActiveFormXEvents, point.put()), S_OK);
  uint32_t cookie = 0;
  EXPECT_EQ(point->Advise(sink, &cookie), expected);
  return cookie;
}

HRESULT Disconnect(IActiveFormX* control, uint32_t cookie) {
  Ref<IConnectionPointContainer> points;
  EXPECT_EQ(control->QueryInterface(IID_IConnectionPointContainer, points.out()), S_OK);
  Ref<IConnectionPoint> point;
  EXPECT_EQ(points->FindConnectionPoint(DIID_IActiveFormXEvents, point.put()), S_OK);
  return point->Unadvise(cookie);
}

bool Has(const std::vector<DISPID>& events, DISPID id) {
  return std::find(events.begin(), events.end(), id) != events.end();
}

// What makes the form raise each of its events (create and destroy aside).
struct Trigger {
  const char* name;
  DISPID id;
  std::function<void(Host&, IActiveFormX*)> cause;
};

std::vector<Trigger> Triggers() {
  return {
      {"activate", dispid::OnActivate, [](Host& h, IActiveFormX*) { h.form->setFocus(); }},
      {"deactivate", dispid::OnDeactivate, [](Host& h, IActiveFormX*) { h.outside->setFocus(); }},
      {"click", dispid::OnClick,
       [](Host& h, IActiveFormX*) { QTest::mouseClick(h.form, Qt::LeftButton, {}, QPoint(2, 2)); }},
      {"double click", dispid::OnDblClick,
       [](Host& h, IActiveFormX*) { QTest::mouseDClick(h.form, Qt::LeftButton, {}, QPoint(2, 2)); }},
      {"key press", dispid::OnKeyPress, [](Host& h, IActiveFormX*) { QTest::keyClick(h.form, 'q'); }},
      // The form paints where its map leaves it uncovered.
      {"paint", dispid::OnPaint,
       [](Host& h, IActiveFormX* control) {
         PutProperty(control, dispid::AutoSize, Variant::Bool(false));
         h.form->resize(900, 700);
         h.form->repaint();
       }},
  };
}

}  // namespace

TEST(ActiveFormXEvents, EightEventsReachAConnectedSink) {
  RegisteredLibrary library;
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  Ref<RecordingSink> sink = RecordingSink::Make();
  const uint32_t cookie = Connect(control.get(), sink.get());
  EXPECT_NE(cookie, 0u);
  // The form's create reaches a sink connected right after the control was made.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Has(sink->events, dispid::OnCreate); }));

  Host host(control.get());
  host.outside->setFocus();
  for (const Trigger& t : Triggers()) {
    sink->events.clear();
    t.cause(host, control.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Has(sink->events, t.id); })) << t.name;
  }
  EXPECT_EQ(sink->keys, std::vector<int16_t>{'q'});

  // Released while connected: the destroy event comes, then the sink is let go.
  sink->events.clear();
  control.Reset();
  EXPECT_TRUE(Has(sink->events, dispid::OnDestroy));
  EXPECT_EQ(sink->References(), 1u);
}

TEST(ActiveFormXEvents, NoEventWithoutASink) {
  RegisteredLibrary library;
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  Host host(control.get());
  host.outside->setFocus();
  for (const Trigger& t : Triggers()) t.cause(host, control.get());
  // The map covers the form again, and the form has the focus: a click
  // raises nothing but the click.
  ASSERT_EQ(PutProperty(control.get(), dispid::AutoSize, Variant::Bool(true)), S_OK);
  host.form->setFocus();
  QCoreApplication::processEvents();

  // Connected, then disconnected: only what came between reaches the sink.
  Ref<RecordingSink> sink = RecordingSink::Make();
  const uint32_t cookie = Connect(control.get(), sink.get());
  QTest::mouseClick(host.form, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(Disconnect(control.get(), cookie), S_OK);
  EXPECT_EQ(sink->References(), 1u);
  QTest::mouseClick(host.form, Qt::LeftButton, {}, QPoint(2, 2));
  control.Reset();
  EXPECT_EQ(sink->events, std::vector<DISPID>{dispid::OnClick});
}

TEST(ActiveFormXEvents, TheSinkMayChangeOrSwallowAKey) {
  RegisteredLibrary library;
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  Host host(control.get());
  // With KeyPreview the form sees the keys of every control in it first.
  ASSERT_EQ(PutProperty(control.get(), dispid::KeyPreview, Variant::Bool(true)), S_OK);
  auto* edit = new QLineEdit(host.form);
  edit->show();
  Ref<RecordingSink> sink = RecordingSink::Make();
  Connect(control.get(), sink.get());
  struct Case {
    int answer;
    const char* typed;
  } cases[] = {{-1, "a"}, {0, ""}, {'b', "b"}, {0x100 + 'c', "c"}, {0x100, ""}};
  for (const Case& c : cases) {
    edit->clear();
    edit->setFocus();
    sink->keyAnswer = c.answer;
    sink->keys.clear();
    QTest::keyClick(edit, 'a');
    EXPECT_EQ(edit->text(), QString(c.typed)) << c.answer;
    EXPECT_EQ(sink->keys, std::vector<int16_t>{'a'}) << c.answer;
  }
  // Without KeyPreview the keys of the controls in it pass the form by.
  ASSERT_EQ(PutProperty(control.get(), dispid::KeyPreview, Variant::Bool(false)), S_OK);
  edit->clear();
  sink->keyAnswer = 0;
  sink->keys.clear();
  QTest::keyClick(edit, 'a');
  EXPECT_EQ(edit->text(), "a");
  EXPECT_TRUE(sink->keys.empty());
}

TEST(ActiveFormXEvents, ConnectionsRefuseWhatTheyCannotKeep) {
  RegisteredLibrary library;
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  Ref<RecordingSink> stranger = RecordingSink::Make(false);
  EXPECT_EQ(Connect(control.get(), stranger.get(), CONNECT_E_CANNOTCONNECT), 0u);
  EXPECT_EQ(stranger->References(), 1u);

  Ref<RecordingSink> first = RecordingSink::Make(), second = RecordingSink::Make();
  const uint32_t cookie = Connect(control.get(), first.get());
  EXPECT_EQ(Connect(control.get(), second.get(), CONNECT_E_ADVISELIMIT), 0u);
  EXPECT_EQ(Disconnect(control.get(), cookie + 1), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(Disconnect(control.get(), cookie), S_OK);
  EXPECT_EQ(Disconnect(control.get(), cookie), CONNECT_E_NOCONNECTION);

  Ref<IConnectionPointContainer> points = control.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
  Ref<IConnectionPoint> point;
  EXPECT_EQ(points->FindConnectionPoint(IID_IDispatch, point.put()), CONNECT_E_NOCONNECTION);
  EXPECT_FALSE(point);
  ASSERT_EQ(points->FindConnectionPoint(DIID_IActiveFormXEvents, point.put()), S_OK);
  IID iid;
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, DIID_IActiveFormXEvents);
}

// A host that lets the control go from inside one of its events.
TEST(ActiveFormXEvents, ReleasedFromInsideItsOwnEvent) {
  RegisteredLibrary library;
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  Host host(control.get());
  QPointer<QWidget> form = host.form;
  Ref<RecordingSink> sink = RecordingSink::Make();
  Connect(control.get(), sink.get());
  sink->onEvent = [&](DISPID id) {
    if (id == dispid::OnClick) control.Reset();
  };
  QTest::mouseClick(host.form, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_FALSE(control);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
  EXPECT_TRUE(Has(sink->events, dispid::OnDestroy));
}

// A geofence crossing reaches the sink with the object, the fence and which
// way, in record order.
TEST(ActiveFormXEvents, GeofenceCrossingsReachTheSinkInRecordOrder) {
  RegisteredLibrary library;
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  Ref<RecordingSink> sink = RecordingSink::Make();
  Connect(control.get(), sink.get());
  Host host(control.get());
  auto* map = host.form->findChild<Tzelmap*>("zelmap1");
  ASSERT_NE(map, nullptr);
  map->Engine()->SetGeofences({true, {{"pier \xE9", true, {0, 0}, 10, {}}}, {}});
  std::vector<Bytes> batch = {encoded(dataRecord(5, 109, "50", "0", "boat")), encoded(positionRecord(5, 109, "5", "0")),
                              encoded(positionRecord(5, 109, "-5", "0")), encoded(positionRecord(5, 109, "-50", "0"))};
  std::vector<ReceivedRecord> records;
  for (const Bytes& b : batch) records.push_back({readRecordCode(b), std::span<const std::uint8_t>(b).subspan(kCodeSize)});
  NoReplies none;
  map->Engine()->Process({RecordOrigin::Source::Server, {ChannelRef::Kind::Udp, "1", "h"}}, records, none);
  EXPECT_EQ(sink->geofences, (std::vector<std::string>{"OBJZEL_109_e5 pier \u00e9 +", "OBJZEL_109_e5 pier \u00e9 -"}));
}
