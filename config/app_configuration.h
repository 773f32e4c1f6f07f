#pragma once
// The program's fixed settings, assembled once at start and handed to the shell.

#include <string>

namespace lumvale {

struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  std::string title = "lumvale";
  double width = 800.0;
  double height = 600.0;
};

struct AppConfiguration {
  std::string product_name = "lumvale";
  std::string version = "0.1.0";
  WindowConfig window;
};

AppConfiguration build_configuration();

}  // namespace lumvale
