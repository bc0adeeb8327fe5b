Option Explicit

' Fills the report workbook, once, from the files that the inspection
' program writes beside it. The path list "FilePath.txt" names them in this
' order: customer file, inspector file, visible composite, infrared
' composite, flight data, hotspot details, additional data. The path list,
' the hotspot details and the additional data are deleted afterwards and
' the workbook is saved. Filling deletes the page template, so a workbook
' without it was filled and a later opening changes nothing, whatever lies
' beside it then (a path list there may belong to another workbook of the
' folder). A file or picture that is missing leaves its part empty.

Private Const PATH_LINES As Long = 7
Private Const CUSTOMER_LINES As Long = 11
Private Const INSPECTOR_LINES As Long = 8
Private Const RESULT_LINES As Long = 4
Private Const DETAIL_ROWS As Long = 25
Private Const DETAIL_FIRST_ROW As Long = 3
Private Const TEMPERATURE_LIMIT As Double = -9999
Private Const THRESHOLD_LIMIT As Double = -10000

Private Function ReportName() As String
    ReportName = U("5831 544A 66F8") & "1"
End Function

Private Function FlightName() As String
    FlightName = U("98DB 884C 8A18 9332")
End Function

Private Function DetailTemplateName() As String
    DetailTemplateName = U("5831 544A 66F8") & "2"
End Function

Private Function DetailName() As String
    DetailName = U("8A73 7D30 5831 544A 66F8")
End Function

Public Sub FillReport()
    Dim listPath As String, paths() As String
    If Not SheetExists(DetailTemplateName) Then Exit Sub
    If Not ReadPathList("filePath.txt", "FilePath.txt", PATH_LINES, paths, listPath) Then Exit Sub
    Application.ScreenUpdating = False
    Application.DisplayAlerts = False
    FillCustomer paths(0)
    FillInspector paths(1)
    PlacePicture SheetNamed(ReportName), paths(3), "A27:H50"
    FillFlight paths(4)
    FillResults paths(6)
    FillDetails paths(5)
    DeleteSheet DetailTemplateName
    DeleteSheet "Sheet1"
    DeleteFile listPath
    DeleteFile paths(5)
    DeleteFile paths(6)
    SheetNamed(ReportName).Activate
    Application.DisplayAlerts = True
    Application.ScreenUpdating = True
    ThisWorkbook.Save
End Sub

Private Sub FillCustomer(ByVal path As String)
    Dim lines() As String, sheet As Object
    If ReadTextLines(path, lines) < CUSTOMER_LINES Then Exit Sub
    Set sheet = SheetNamed(ReportName)
    PutText sheet.Range("C4"), lines(0)
    PutText sheet.Range("C5"), lines(1)
    PutText sheet.Range("C6"), lines(2)
    PutValue sheet.Range("C7"), lines(3)
    PutValue sheet.Range("G7"), lines(4)
    PutText sheet.Range("C8"), lines(5)
    PutText sheet.Range("G8"), lines(6)
    PutText sheet.Range("G9"), lines(7)
    PutText sheet.Range("C10"), lines(8)
    PutText sheet.Range("G10"), lines(9)
    PutText sheet.Range("C9"), lines(10)
End Sub

Private Sub FillInspector(ByVal path As String)
    Dim lines() As String, sheet As Object, flight As Object
    If ReadTextLines(path, lines) < INSPECTOR_LINES Then Exit Sub
    Set sheet = SheetNamed(ReportName)
    PutText sheet.Range("C15"), lines(0)
    PutText sheet.Range("C16"), lines(1)
    PutText sheet.Range("C17"), lines(2)
    PutText sheet.Range("G17"), lines(3)
    PutText sheet.Range("C18"), lines(4)
    PutText sheet.Range("C19"), lines(5)
    PutText sheet.Range("G19"), lines(6)
    PutText sheet.Range("C20"), lines(7)
    Set flight = SheetNamed(FlightName)
    PutText flight.Range("C9"), lines(0)
    PutText flight.Range("C10"), lines(1)
End Sub

' A flight-data line's date is its text up to the first blank, its time the
' eight characters after that blank.
Private Function LineDate(ByVal line As String) As String
    Dim blank As Long
    blank = InStr(line, " ")
    If blank > 0 Then LineDate = Left$(line, blank - 1) Else LineDate = line
End Function

Private Function LineTime(ByVal line As String) As String
    Dim blank As Long
    blank = InStr(line, " ")
    If blank > 0 Then LineTime = Mid$(line, blank + 1, 8) Else LineTime = ""
End Function

' The text after key up to the next comma, trimmed.
Private Function FieldAfter(ByVal line As String, ByVal key As String) As String
    Dim at As Long, rest As String
    FieldAfter = ""
    at = InStr(line, key)
    If at = 0 Then Exit Function
    rest = Mid$(line, at + Len(key))
    at = InStr(rest, ",")
    If at > 0 Then rest = Left$(rest, at - 1)
    FieldAfter = Trim$(rest)
End Function

Private Sub FillFlight(ByVal path As String)
    Dim lines() As String, n As Long, sheet As Object, flight As Object
    n = ReadTextLines(path, lines)
    Do While n > 0
        If Len(Trim$(lines(n - 1))) > 0 Then Exit Do
        n = n - 1
    Loop
    If n < 1 Then Exit Sub
    Set sheet = SheetNamed(ReportName)
    PutText sheet.Range("C11"), LineDate(lines(0))
    PutText sheet.Range("C12"), LineTime(lines(0))
    PutText sheet.Range("G12"), LineTime(lines(n - 1))
    Set flight = SheetNamed(FlightName)
    PutText flight.Range("C3"), LineDate(lines(0))
    If n >= 2 Then
        PutText flight.Range("C6"), LineTime(lines(1))
        PutValue flight.Range("E6"), FieldAfter(lines(1), "Latitude:")
        PutValue flight.Range("G6"), FieldAfter(lines(1), "Longitude:")
    End If
    PutText flight.Range("C7"), LineTime(lines(n - 1))
    PutValue flight.Range("E7"), FieldAfter(lines(n - 1), "Latitude:")
    PutValue flight.Range("G7"), FieldAfter(lines(n - 1), "Longitude:")
End Sub

Private Sub FillResults(ByVal path As String)
    Dim lines() As String, sheet As Object
    If ReadTextLines(path, lines) < RESULT_LINES Then Exit Sub
    Set sheet = SheetNamed(ReportName)
    PutValue sheet.Range("C23"), lines(0)
    PutValue sheet.Range("G23"), lines(1)
    PutLimited sheet.Range("C24"), lines(2), TEMPERATURE_LIMIT
    PutLimited sheet.Range("G24"), lines(3), THRESHOLD_LIMIT
End Sub

Private Function IsDetailKey(ByVal key As String) As Boolean
    Select Case key
    Case "longitude", "latitude", "panelName", "temp", "fileNameIr", "fileNameVb", _
         "maxTemp", "aveTemp", "Threshold"
        IsDetailKey = True
    Case Else
        IsDetailKey = False
    End Select
End Function

' The value of key in a hotspot-details line. The line is a list of
' key:value pairs separated by commas; a pair is split at its first colon,
' and a piece that does not begin with a known key belongs to the value
' before it, so names and paths may hold commas and colons.
Private Function DetailValue(ByVal line As String, ByVal key As String) As String
    Dim pieces() As String, i As Long, colon As Long, name As String
    Dim found As Boolean, value As String
    pieces = Split(line, ",")
    For i = LBound(pieces) To UBound(pieces)
        colon = InStr(pieces(i), ":")
        name = ""
        If colon > 1 Then name = Left$(pieces(i), colon - 1)
        If IsDetailKey(name) Then
            If found Then Exit For
            If name = key Then
                found = True
                value = Mid$(pieces(i), colon + 1)
            End If
        ElseIf found Then
            value = value & "," & pieces(i)
        End If
    Next i
    DetailValue = value
End Function

' Two hotspots per page, each page a copy of the page template named with
' its number; nothing when the first line names no infrared crop.
Private Sub FillDetails(ByVal path As String)
    Dim lines() As String, n As Long, i As Long, count As Long
    Dim template As Object, page As Object, previous As Object
    n = ReadTextLines(path, lines)
    If n < 1 Then Exit Sub
    If Not FileExists(DetailValue(lines(0), "fileNameIr")) Then Exit Sub
    Set template = SheetNamed(DetailTemplateName)
    Set previous = SheetNamed(FlightName)
    count = 0
    For i = 0 To n - 1
        If Len(lines(i)) > 0 Then
            If count Mod 2 = 0 Then
                template.Copy After:=previous
                Set page = ThisWorkbook.Worksheets(previous.Index + 1)
                page.Name = DetailName & CStr(count \ 2 + 1)
                Set previous = page
            End If
            FillDetailBlock page, DETAIL_FIRST_ROW + DETAIL_ROWS * (count Mod 2), count + 1, lines(i)
            count = count + 1
        End If
    Next i
    If count Mod 2 = 1 Then
        page.Range("A" & (DETAIL_FIRST_ROW + DETAIL_ROWS) & ":H" & _
                   (DETAIL_FIRST_ROW + 2 * DETAIL_ROWS - 1)).Clear
    End If
End Sub

Private Sub FillDetailBlock(ByVal page As Object, ByVal top As Long, ByVal number As Long, _
                            ByVal line As String)
    page.Range("C" & top).Value = number
    PutText page.Range("C" & (top + 1)), DetailValue(line, "panelName")
    PutLimited page.Range("G" & (top + 1)), DetailValue(line, "temp"), TEMPERATURE_LIMIT
    PutValue page.Range("C" & (top + 2)), DetailValue(line, "latitude")
    PutValue page.Range("G" & (top + 2)), DetailValue(line, "longitude")
    PutLimited page.Range("C" & (top + 3)), DetailValue(line, "maxTemp"), TEMPERATURE_LIMIT
    PutLimited page.Range("G" & (top + 3)), DetailValue(line, "aveTemp"), TEMPERATURE_LIMIT
    PutLimited page.Range("C" & (top + 4)), DetailValue(line, "Threshold"), THRESHOLD_LIMIT
    PlacePicture page, DetailValue(line, "fileNameIr"), "A" & (top + 6) & ":D" & (top + 22)
    PlacePicture page, DetailValue(line, "fileNameVb"), "E" & (top + 6) & ":H" & (top + 22)
End Sub

Private Sub DeleteSheet(ByVal name As String)
    On Error GoTo Failed
    SheetNamed(name).Delete
    Exit Sub
Failed:
End Sub
