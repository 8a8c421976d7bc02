// Tfrmdialogobj: everything the last record told about one scene object, and
// for user objects the offer to delete it.
#pragma once

#include <optional>

#include "georeference/map_crs.h"
#include "platform/small_dialog.h"

class QPlainTextEdit;

namespace orvanta {

class TObjetoEscena;

class Tfrmdialogobj : public SmallDialog {
  Q_OBJECT
 public:
  // `where`: its latitude and longitude, when the map has a coordinate system.
  Tfrmdialogobj(QWidget* owner, const TObjetoEscena& object, std::optional<LonLat> where = std::nullopt);

  bool DeleteRequested = false;
  bool FollowRequested = false;  // keep the view centred on it
  bool ExportRequested = false;  // its track of this session to a file
  std::string ObjectName;

  QLabel* lbltitle = nullptr;
  QPlainTextEdit* MemoData = nullptr;
  QToolButton* aceptarBtn = nullptr;
  QToolButton* deleteBtn = nullptr;
  QToolButton* followBtn = nullptr;
  QToolButton* exportBtn = nullptr;

  void aceptarBtnClick();
  void deleteBtnClick();
  void followBtnClick();
  void exportBtnClick();
};

}  // namespace orvanta
