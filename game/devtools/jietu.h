// Developer keys: the middle pointer button saves a screenshot named after
// the screen size; space freezes the game clock and A resumes it.
#pragma once

#include <string>

#include "platform/core/scene.h"

namespace jietu {

class Jietu : public eng::BehaviourOf<Jietu> {
 public:
  void Update() override;

  // The folder the screenshots of this screen size go to: beside the data
  // path's "Assets", named after the product and the size. The name and the
  // size stay one folder level each, whatever they contain.
  static std::string ScreenshotFolder(const std::string& dataPath, const std::string& productName,
                                      const std::string& sizeText);
  // "<size>_<random identifier>.png".
  static std::string ScreenshotFileName(const std::string& sizeText);
  void TakeScreenshot();
};

}  // namespace jietu
