/*
 * Maps a revision fault to one sentence looked up through the console, keeping no state of its
 * own.
 */
#include "tool/report/revision_fault_text.h"

namespace kanafix::tool {

const char* RevisionFaultText(const Console& console, revise::RevisionFault fault) {
    using revise::RevisionFault;
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a fault added without a text. Each case returns at once, so nothing falls through and the
    // order of the cases has no effect.
    switch (fault) {
        // Null means there is no fault to tell. A caller must test for it before printing the
        // result or making a string of it.
        case RevisionFault::None:
            return nullptr;
        case RevisionFault::Unreadable:
            return console.Text(ToolText::FaultUnreadable);
        case RevisionFault::ShorterThanHeader:
            return console.Text(ToolText::FaultShorterThanHeader);
        case RevisionFault::WrongMagic:
            return console.Text(ToolText::FaultWrongMagic);
        case RevisionFault::RecordsPastEnd:
            return console.Text(ToolText::FaultRecordsPastEnd);
        case RevisionFault::PatchOffsetPastEnd:
            return console.Text(ToolText::FaultPatchOffsetPastEnd);
        case RevisionFault::PatchPastEnd:
            return console.Text(ToolText::FaultPatchPastEnd);
        case RevisionFault::TableOutsideFont:
            return console.Text(ToolText::FaultTableOutsideFont);
        case RevisionFault::TableOffBoundary:
            return console.Text(ToolText::FaultTableOffBoundary);
        case RevisionFault::TablesOverlap:
            return console.Text(ToolText::FaultTablesOverlap);
        case RevisionFault::TooMuchZeroTail:
            return console.Text(ToolText::FaultTooMuchZeroTail);
        case RevisionFault::NoMemory:
            return console.Text(ToolText::FaultNoMemory);
        case RevisionFault::TableCountDiffers:
            return console.Text(ToolText::FaultTableCountDiffers);
        case RevisionFault::FontTooShort:
            return console.Text(ToolText::FaultFontTooShort);
        case RevisionFault::FontTooLarge:
            return console.Text(ToolText::FaultFontTooLarge);
        case RevisionFault::SlotMissing:
            return console.Text(ToolText::FaultSlotMissing);
        case RevisionFault::TagNotInstalled:
            return console.Text(ToolText::FaultTagNotInstalled);
        case RevisionFault::TableNamedTwice:
            return console.Text(ToolText::FaultTableNamedTwice);
        case RevisionFault::OperationOutsideTable:
            return console.Text(ToolText::FaultOperationOutsideTable);
        case RevisionFault::FontNotUsable:
            return console.Text(ToolText::FaultFontNotUsable);
        case RevisionFault::NoSerialStrings:
            return console.Text(ToolText::FaultNoSerialStrings);
        case RevisionFault::NotAsSigned:
            return console.Text(ToolText::FaultNotAsSigned);
        case RevisionFault::ResultNotAsSigned:
            return console.Text(ToolText::FaultResultNotAsSigned);
    }
    // Reached when `fault` holds a value that has no case above, such as a number cast to the
    // enum, which C++ allows. The general text also keeps the function from running off its end
    // without a return value, which would be undefined behaviour.
    return console.Text(ToolText::FaultUnusable);
}

}  // namespace kanafix::tool
