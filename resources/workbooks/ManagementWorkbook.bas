Option Explicit

' Fills the management-number workbook, once, from the files that the
' inspection program writes beside it. The path list "filePath2.txt" names
' the infrared and the visible composite with the panel blocks and the
' block-count list (one line per block: name, comma, hotspot count). The
' path list and the count list are deleted afterwards and the workbook is
' saved. Filling always writes the total of the counts, so a workbook with
' a total was filled and a later opening changes nothing, whatever lies
' beside it then.

Private Const PATH_LINES As Long = 3
Private Const PAGE_ROWS As Long = 63
Private Const PAGE_HEAD_ROWS As Long = 2
Private Const ROWS_PER_PAIR As Long = 61
Private Const PAIRS As Long = 4
Private Const PICTURE_AREA As String = "A3:N38"
Private Const TOTAL_CELL As String = "H1"

Private Function InfraredName() As String
    InfraredName = U("7BA1 7406 756A 53F7 4ED8 8D64 5916 7DDA 5408 6210 4FEF 77B0 753B 50CF")
End Function

Private Function VisibleName() As String
    VisibleName = U("7BA1 7406 756A 53F7 4ED8 53EF 8996 5149 5408 6210 4FEF 77B0 753B 50CF")
End Function

Private Function CountListName() As String
    CountListName = U("7BA1 7406 756A 53F7 3054 3068 306E 6E29 5EA6 7570 5E38 6570 4E00 89A7")
End Function

Public Sub FillManagementWorkbook()
    Dim listPath As String, paths() As String
    If Len(SheetNamed(CountListName).Range(TOTAL_CELL).Formula) > 0 Then Exit Sub
    If Not ReadPathList("filePath2.txt", "FilePath2.txt", PATH_LINES, paths, listPath) Then
        Exit Sub
    End If
    Application.ScreenUpdating = False
    PlacePicture SheetNamed(InfraredName), paths(0), PICTURE_AREA
    PlacePicture SheetNamed(VisibleName), paths(1), PICTURE_AREA
    FillCounts paths(2)
    DeleteFile listPath
    DeleteFile paths(2)
    SheetNamed(InfraredName).Activate
    Application.ScreenUpdating = True
    ThisWorkbook.Save
End Sub

' Pages of 61 rows in four pairs of name and count columns; the total of
' the counts goes to the first page's head, 0 without a readable list. A
' line is split at its last comma, so block names may hold commas.
Private Sub FillCounts(ByVal path As String)
    Dim lines() As String, n As Long, i As Long, entry As Long, sheet As Object
    Dim comma As Long, name As String, count As String, total As Double
    Dim perPage As Long, place As Long, top As Long, row As Long, column As Long
    n = ReadTextLines(path, lines)
    Set sheet = SheetNamed(CountListName)
    perPage = ROWS_PER_PAIR * PAIRS
    entry = 0
    For i = 0 To n - 1
        If Len(lines(i)) > 0 Then
            comma = InStrRev(lines(i), ",")
            If comma > 0 Then
                name = Left$(lines(i), comma - 1)
                count = Mid$(lines(i), comma + 1)
            Else
                name = lines(i)
                count = ""
            End If
            place = entry Mod perPage
            top = 1 + PAGE_ROWS * (entry \ perPage)
            If place = 0 And top > 1 Then StartPage sheet, top
            row = top + PAGE_HEAD_ROWS + (place Mod ROWS_PER_PAIR)
            column = 1 + 2 * (place \ ROWS_PER_PAIR)
            PutText sheet.Cells(row, column), name
            PutValue sheet.Cells(row, column + 1), count
            If IsNumberText(count) Then total = total + Val(Trim$(count))
            entry = entry + 1
        End If
    Next i
    sheet.Range(TOTAL_CELL).Value = total
End Sub

' A further page: the first page's head, frame and row heights, without its
' entries and total.
Private Sub StartPage(ByVal sheet As Object, ByVal top As Long)
    sheet.Range("A1:H" & PAGE_ROWS).Copy sheet.Range("A" & top)
    sheet.Range("A" & top).RowHeight = sheet.Range("A1").RowHeight
    sheet.Range("A" & (top + 1) & ":A" & (top + PAGE_ROWS - 1)).RowHeight = _
        sheet.Range("A2").RowHeight
    sheet.Range("A" & (top + PAGE_HEAD_ROWS) & ":H" & (top + PAGE_ROWS - 1)).ClearContents
    sheet.Range("G" & top & ":H" & top).ClearContents
End Sub
