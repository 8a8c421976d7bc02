/*
 * Builds the demo window around a holder for the map control and brings the control to life in a
 * separate step that can fail. The constructor makes only the holder; CreateActiveFormX then
 * registers the library if needed, creates the control and sets its properties, in that order.
 * Later resizes and the closing of the window are passed on to the holder.
 */
#include "main_form.h"

#include <QCloseEvent>
#include <cstdio>

#include "activex/container/com_runtime.h"
#include "activex/registry_location.h"
#include "base/data_folder.h"

namespace orvanta {

using namespace activeOrvanta_TLB;

namespace {
constexpr int kMargin = 3;
}

TForm1::TForm1() {
  setObjectName("Form1");
  setWindowTitle("Orvanta ActiveX demo");
  setGeometry(307, 128, 816, 640);
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  setFont(font);
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Button));  // clBtnFace
  setPalette(p);
  setAutoFillBackground(true);

  // The form is the holder's Qt parent and so deletes it.
  ActiveFormX1 = new TActiveFormX(this);
  ActiveFormX1->setObjectName("ActiveFormX1");
  ActiveFormX1->setGeometry(kMargin, kMargin, 800, 600);
}

std::string TForm1::CreateActiveFormX() {
  // Registers only when the class has no path yet; a path already there is kept, whatever library
  // it names.
  if (RegisteredServerPath(CLSID_ActiveFormX).empty()) {
    const std::string library = ExecutableDir() + kLibraryFileName;
    HRESULT hr = RegisterServer(library);
    if (FAILED(hr)) return "The Orvanta control is not registered, and " + library + " could not register it: " +
                          ResultText(hr) + ".";
    std::printf("mapdemo: registered %s as the Orvanta control in %s\n", library.c_str(), RegistryFilePath().c_str());
    std::fflush(stdout);
  }
  HRESULT hr = ActiveFormX1->CreateControl();
  if (FAILED(hr))
    return "The Orvanta control could not be loaded from " + RegisteredServerPath(CLSID_ActiveFormX) + ": " +
           ResultText(hr) + ".";

  // The control's persisted properties, as the form was designed.
  const FontValue font{"MS Sans Serif", -11, 1, clWindowText, false, false, false, false};
  const std::pair<DISPID, Variant> persisted[] = {
      {dispid::AutoSize, Variant::Bool(true)},
      {dispid::AxBorderStyle, Variant::I4(afbNone)},
      {dispid::Caption, Variant::String("ActiveFormX1")},
      {dispid::Color, Variant::UI4(clBtnFace)},
      {dispid::Font, Variant::Font(font)},
      {dispid::PixelsPerInch, Variant::I4(96)},
  };
  // Reached only after CreateControl has succeeded; the properties are set in the order of the
  // table.
  for (const auto& [id, value] : persisted) ActiveFormX1->SetProperty(id, value);
  return {};
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The pointer is null until the constructor has made the holder. A window of 816 by 640 offers
  // it 810 by 634.
  if (ActiveFormX1) ActiveFormX1->resize(width() - 2 * kMargin, height() - 2 * kMargin);
}

void TForm1::closeEvent(QCloseEvent* event) {
  ActiveFormX1->Release();
  QWidget::closeEvent(event);
}

}  // namespace orvanta
