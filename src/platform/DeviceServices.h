#pragma once

#include <functional>
#include <string>
#include <vector>

namespace loopline {

/// What the game asks of the device: a browser, the platform kind, reachability, the debug log
/// and the data folder.
class DeviceServices {
  public:
    /// Opens a web page. The desktop hands it to SDL_OpenURL; it never goes through a shell.
    void OpenUrl(const std::string& url);
    bool IsAndroid() const { return false; }
    bool InternetReachable() const { return internet_reachable_; }
    /// Keeps the game's debug log lines in order and passes each to the sink, if any.
    void DebugLog(const std::string& line);

    const std::vector<std::string>& log() const { return log_; }
    const std::vector<std::string>& urls_opened() const { return urls_opened_; }
    const std::string& data_folder() const { return data_folder_; }
    void set_data_folder(std::string folder) { data_folder_ = std::move(folder); }
    void set_internet_reachable(bool reachable) { internet_reachable_ = reachable; }
    void set_url_opener(std::function<void(const std::string&)> opener) {
        url_opener_ = std::move(opener);
    }
    void set_log_sink(std::function<void(const std::string&)> sink) { log_sink_ = std::move(sink); }

  private:
    std::vector<std::string> log_;
    std::vector<std::string> urls_opened_;
    std::string data_folder_;
    bool internet_reachable_ = false;
    std::function<void(const std::string&)> url_opener_;
    std::function<void(const std::string&)> log_sink_;
};

}  // namespace loopline
