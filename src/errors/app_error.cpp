/*
 * Builds the failures the backend reports, each function pairing a labelled technical message with
 * a sentence for the user. The caller's detail goes into the technical message, and only
 * validation_error also shows it to the user.
 */
#include "errors/app_error.h"

namespace lumvale {

namespace {
std::string cat(std::string_view a, std::string_view b) {
  std::string s;
  s.reserve(a.size() + b.size());
  s.append(a).append(b);
  return s;
}
}  // namespace

AppError database_error(std::string_view detail) {
  return {cat("Database error: ", detail),
          "An internal error occurred. Please try again or restart the application."};
}

AppError invalid_format(std::string_view detail) {
  return {cat("Invalid file format: ", detail),
          "This file doesn't appear to be a valid Parquet file. Please select a different file."};
}

AppError file_not_found(std::string_view path) {
  return {cat("File not found: ", path),
          "The selected file could not be found. Please check if the file exists and try again."};
}

AppError not_a_file(std::string_view path) {
  return {cat("Not a file: ", path), "The selected path is not a file. Please select a Parquet file."};
}

AppError invalid_extension(std::optional<std::string_view> ext) {
  // A missing extension and an empty one differ: an empty view still gives "Invalid extension: "
  // with nothing after it.
  return {ext ? cat("Invalid extension: ", *ext) : std::string("No file extension"),
          "Please select a file with .parquet extension."};
}

AppError validation_error(std::string_view reason) {
  // The reason lands in the middle of the user's text, before ". Only SELECT", so a reason with
  // its own full stop would show two.
  return {cat("SQL validation failed: ", reason),
          cat(cat("Invalid query: ", reason), ". Only SELECT queries are allowed.")};
}

}  // namespace lumvale
