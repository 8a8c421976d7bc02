// The host's side: a site that makes the control by class identifier,
// places its window, hands its events on and lets it go once.
#include <QTest>

#include "activex/container/active_form_x.h"
#include "activex_test_support.h"

using namespace orvanta;
using namespace orvanta::test;

TEST(ContainerSite, MakesPlacesAndReleasesTheControlOnce) {
  RegisteredLibrary library;
  QWidget window;
  // The window is the Qt parent and deletes the site, so there is no delete here.
  auto* site = new activeOrvanta_TLB::TActiveFormX(&window);
  site->setGeometry(3, 3, 800, 600);
  std::vector<std::string> events;
  // The handlers are in place before CreateControl, so the create event cannot slip past them.
  site->OnCreate = [&] { events.push_back("create"); };
  site->OnClick = [&] { events.push_back("click"); };
  site->OnDestroy = [&] { events.push_back("destroy"); };
  site->OnKeyPress = [&](int16_t& key) {
    events.push_back("key");
    key = 0;
  };
  ASSERT_EQ(site->CreateControl(), S_OK);
  EXPECT_EQ(site->CreateControl(), S_FALSE);
  QWidget* form = site->ControlWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->parentWidget(), site);
  // In the site's own coordinates: the site's offset of 3, 3 does not show, just its size of 800
  // by 600.
  EXPECT_EQ(form->geometry(), QRect(0, 0, 800, 600));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Waits for the first event, so that create is on the list before the click and the key.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }));

  Variant caption;
  ASSERT_EQ(site->SetProperty(dispid::Caption, Variant::String("ActiveFormX1")), S_OK);
  ASSERT_EQ(site->GetProperty(dispid::Caption, caption), S_OK);
  EXPECT_EQ(caption.bstrVal, "ActiveFormX1");
  HRESULT failure = S_OK;
  // The result says just that the control raised an error; the control's own code comes back in
  // failure.
  EXPECT_EQ(site->SetProperty(dispid::PixelsPerInch, Variant::I4(-1), &failure), DISP_E_EXCEPTION);
  EXPECT_EQ(failure, E_INVALIDARG);
  Variant visible;
  ASSERT_EQ(site->GetProperty(dispid::Visible, visible), S_OK);
  EXPECT_EQ(visible.boolVal, VARIANT_TRUE);

  QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(1, 1));
  QTest::keyClick(form, 'x');
  EXPECT_EQ(site->Release(), S_OK);
  EXPECT_EQ(site->Release(), S_FALSE);
  EXPECT_EQ(site->ControlWindow(), nullptr);
  EXPECT_EQ(site->ControlInterface(), nullptr);
  EXPECT_EQ(site->GetProperty(dispid::Caption, caption), E_UNEXPECTED);
  // One destroy for two calls to Release, and nothing from the property calls in between.
  EXPECT_EQ(events, (std::vector<std::string>{"create", "click", "key", "destroy"}));
}

TEST(ContainerSite, SaysWhyWhenTheClassIsNotRegistered) {
  test::TempDir config;
  // Names a file in a fresh folder that the test does not write, so the class cannot be found.
  test::ScopedEnv registry("ORVANTA_REGISTRY_FILE", config.file("registry.ini"));
  activeOrvanta_TLB::TActiveFormX site;
  EXPECT_EQ(site.CreateControl(), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(site.ControlWindow(), nullptr);
  // With no control made there is nothing to let go, hence the same answer as for a second
  // Release.
  EXPECT_EQ(site.Release(), S_FALSE);
}
