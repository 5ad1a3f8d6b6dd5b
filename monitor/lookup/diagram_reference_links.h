// What the diagram reference reader asks of the tool-bus link, as a table of calls.
#pragma once

#include <string>

// What the reader asks of the tool-bus link; the stand-alone default leaves the path unchanged.
struct xDiagramReferenceLinks {
    // A reference path received from a tool, with the tool's directory replaced by the directory the
    // generated references name (direction 1), or the other way round (direction 0).
    std::string (*convertReferencePath)(int direction, const std::string& path);
};

extern xDiagramReferenceLinks DiagramReferenceLinks;

void ResetDiagramReferenceLinks();
