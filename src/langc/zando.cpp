#include "langc/zando.h"

#include "langc/compilation.h"
#include "langc/file_errors.h"
#include "langc/heaps.h"
#include "langc/ltf_writer.h"
#include "langc/prm_reader.h"
#include "langc/prm_update.h"
#include "langc/statement.h"
#include "support/files.h"
#include "support/path.h"

namespace velmora::langc {
namespace {

constexpr int kStatusSourceErrors = 255;

struct Options {
  std::string source_name;
  std::string lang_name;  ///< empty: the source's base name
  std::string prm_name;   ///< empty: no parameter file
  bool static_include = false;
  bool dynamic_include = false;
};

/// An include file that was not asked for has no name.
struct OutputNames {
  std::string static_include;
  std::string ltf;
  std::string dynamic_include;
  std::string script_include;
};

[[noreturn]] void lc_usage() {
  fatal(
      "Format:\n\n"
      "  zando <filename[.zdo]> [-n<name>] [-d] [-s] [-p[prmname]]\n\n"
      "   -n<name>  Set language name to <name>\n"
      "   -d        Produce dynamic language include file (.lth)\n"
      "   -s        Produce static language include file (.h)\n"
      "   -p<file>  Update specified .PRM file.  (Defaults to VELMORA environment\n"
      "             variable.  Use '-p' with no argument to disable PRM updating.)\n");
}

/// A second '/' makes the argument a host path.
bool is_switch(std::string_view argument) {
  return argument.starts_with('-') || argument.rfind('/') == 0;
}

void apply_switch(Options& options, const std::string& argument) {
  switch (argument[1]) {
    case 'n': options.lang_name = argument.substr(2); break;
    case 'p': break;  // read by `prm_locate`
    case 's': options.static_include = true; break;
    case 'd': options.dynamic_include = true; break;
    default: print("Unknown argument: '%s'!\n", argument); lc_usage();
  }
}

Options lc_parse_args(Args args) {
  Options options;
  options.prm_name = prm_locate(args, 1);
  for (const std::string& argument : args) {
    if (is_switch(argument)) {
      apply_switch(options, argument);
    } else {
      options.source_name = argument;
    }
  }
  if (options.source_name.empty()) lc_usage();
  options.source_name = path_default_extension(options.source_name, ".zdo");
  return options;
}

/// Opens the source where its name says, or else in the board's language directory.
SourceFile open_main_source(const std::string& name, const PrmImage* prm) {
  if (SourceFile source(name); source.in.is_open()) return source;
  if (prm != nullptr) {
    SourceFile source(prm_path(*prm, prm->text(prm->record.lang_path)) + name);
    if (source.in.is_open()) return source;
  }
  lc_fatal_open(name);
}

/// What the board knows the language as: "english" for C:\LANG\english.v2.zdo.
std::string_view base_name(std::string_view source_name) {
  const std::string_view leaf =
      path_leaf(source_name).substr(0, decltype(LtfHeader::lang_name)::kMaxLength);
  return leaf.substr(0, leaf.find('.'));
}

/// Takes the main source and the files that it includes. Fatal when the name leads to one of them.
std::string lc_output_name(std::span<const std::string> sources, std::string_view extension) {
  std::string name = path_replace_extension(sources.front(), extension);
  for (const std::string& source : sources) {
    if (file_is_same(source, name)) {
      fatal("Error!  Will not write over '%s': it is a source file.\n", name);
    }
  }
  return name;
}

OutputNames name_outputs(std::string_view source_name, const Options& options) {
  const std::vector<std::string> sources = list_sources(source_name);
  return {
      .static_include = options.static_include ? lc_output_name(sources, ".h") : "",
      .ltf = lc_output_name(sources, ".ltf"),
      .dynamic_include = options.dynamic_include ? lc_output_name(sources, ".lth") : "",
      .script_include = lc_output_name(sources, ".vh"),
  };
}

/// The outputs, open and empty; one that was not asked for is not open.
struct OutputFiles {
  File static_include;
  File ltf;
  File dynamic_include;
  File script_include;
};

/// A node may hold any of the outputs, so all of them are opened before any is emptied: one that
/// cannot be opened leaves every one as it was.
OutputFiles open_outputs(const OutputNames& names) {
  OutputFiles files;
  std::vector<FreshFile> fresh;
  const auto add = [&fresh](File& file, std::string_view name, unsigned mode) {
    if (name.empty()) return;
    fresh.push_back(file_fresh(file, name, kOpenWriteOnly | mode, kShareCompatibility, kOpenError));
  };
  add(files.static_include, names.static_include, kOpenText);
  add(files.ltf, names.ltf, kOpenBinary);
  add(files.dynamic_include, names.dynamic_include, kOpenText);
  add(files.script_include, names.script_include, kOpenText);
  if (const FreshFailure failure = file_open_fresh(fresh); failure.file != nullptr) {
    if (failure.emptying) lc_fatal_write(failure.file->name);
    lc_fatal_open(failure.file->name);
  }
  return files;
}

std::optional<Output> output_if_named(std::string_view name, File& file) {
  if (name.empty()) return std::nullopt;
  return Output(name, std::move(file));
}

/// False when the parameter file could not be updated.
bool install_language(Output& file, const Language& language, std::string_view base,
                      const Options& options) {
  const LtfImage ltf =
      lc_write_ltf(file, language, options.lang_name.empty() ? base : options.lang_name,
                   options.static_include || options.dynamic_include);
  return options.prm_name.empty() || lc_update_prm(options.prm_name, ltf, base);
}

void discard_language(Output& file) {
  file.close();
  file_remove(file.name);
}

/// False after errors in the source.
bool lc_compile(const Options& options, const PrmImage* prm) {
  SourceFile source = open_main_source(options.source_name, prm);
  const OutputNames names = name_outputs(source.name, options);
  OutputFiles files = open_outputs(names);
  std::optional<Output> static_file = output_if_named(names.static_include, files.static_include);
  Output ltf_file(names.ltf, std::move(files.ltf));
  std::optional<Output> dynamic_file =
      output_if_named(names.dynamic_include, files.dynamic_include);
  Output script_file(names.script_include, std::move(files.script_include));

  Compilation c{
      .source = SourceStack(std::move(source)),
      .includes = {std::move(static_file), std::move(dynamic_file), std::move(script_file)},
  };
  while (lc_read_statement(c)) {
  }
  lc_check_heap(c);

  bool prm_updated = true;
  if (c.source.had_error()) {
    discard_language(ltf_file);
  } else {
    prm_updated = install_language(ltf_file, c.language, base_name(options.source_name), options);
  }
  c.includes.finish(c.language);
  // Only now, so that the include files are whole.
  if (!prm_updated) lc_fatal_update(options.prm_name);
  return !c.source.had_error();
}

}  // namespace

int lc_main(Args args) {
  print("\nZANDO  Velmora International Definitions Compiler, Version %s\n\n", kVersion);
  Options options = lc_parse_args(args);
  const std::unique_ptr<PrmImage> prm = prm_read(options.prm_name, kPrmSilent);
  if (prm) options.prm_name = prm->file_name;  // the file that was read is the one to update
  // The language file, the parameter-file update and the include files belong together; a stop
  // signal waits for all of them, the wait before the update included.
  SignalHold hold;
  const bool compiled = lc_compile(options, prm.get());
  hold.end();
  if (!compiled) return kStatusSourceErrors;
  print("\nDone.\n");
  return 0;
}

}  // namespace velmora::langc
