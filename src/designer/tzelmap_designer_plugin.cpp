/*
 * Describes the map control to Qt Designer and creates it for forms. The class in domXml() must
 * match name(), and includeFile() is the header that code generated from a form includes.
 */
#include "tzelmap_designer_plugin.h"

#include <QIcon>

#include "control/zelmap.h"
#include "platform/builtin_resources.h"

namespace orvanta {

QString TzelmapDesignerPlugin::name() const { return "orvanta::Tzelmap"; }
QString TzelmapDesignerPlugin::group() const { return "Orvanta"; }
QString TzelmapDesignerPlugin::toolTip() const { return "Orvanta map control"; }

QString TzelmapDesignerPlugin::whatsThis() const {
  return "A map that follows moving objects live. In the form designer it shows only its toolbar; "
         "at run time it reads its settings and opens its channels.";
}

QString TzelmapDesignerPlugin::includeFile() const { return "control/zelmap.h"; }

QIcon TzelmapDesignerPlugin::icon() const { return QIcon(TransparentPixmap(BuiltinBitmap("TOOLBOX"))); }

// The second argument selects the designing mode; the parent given by Designer owns the widget.
QWidget* TzelmapDesignerPlugin::createWidget(QWidget* parent) { return new Tzelmap(parent, true); }

QString TzelmapDesignerPlugin::domXml() const {
  // A newly dropped control starts with this name and size.
  return R"(<ui language="c++" displayname="Tzelmap">
 <widget class="orvanta::Tzelmap" name="zelmap1">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>800</width><height>600</height></rect>
  </property>
 </widget>
</ui>
)";
}

}  // namespace orvanta
