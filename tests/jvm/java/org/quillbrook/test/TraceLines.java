package org.quillbrook.test;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/** A game's trace file read as it grows: each look answers the lines written since the last, without their times. */
final class TraceLines {
  private final Path path;
  private int read = 0;

  TraceLines(Path path) {
    this.path = path;
  }

  Path path() {
    return path;
  }

  List<String> fresh() {
    List<String> out = new ArrayList<>();
    try {
      List<String> lines = Files.readAllLines(path, StandardCharsets.UTF_8);
      for (String line : lines.subList(Math.min(read, lines.size()), lines.size()))
        out.add(line.substring(line.indexOf(' ') + 1));
      read = lines.size();
    } catch (Exception e) {
      Checks.check(false, "the trace " + path + " cannot be read: " + e);
    }
    return out;
  }

  /** The fresh lines that start with {@code prefix}. */
  List<String> fresh(String prefix) {
    List<String> out = new ArrayList<>();
    for (String line : fresh())
      if (line.startsWith(prefix)) out.add(line);
    return out;
  }
}
