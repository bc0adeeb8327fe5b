Option Explicit

' Reading the files that the inspection program writes beside a workbook:
' UTF-8 text without byte-order mark, lines ending in CR LF (or LF). The files
' are read as bytes and decoded here, so no platform object is needed.
' The source stays ASCII: Japanese texts are built from their UTF-16 code
' units with U().

' The text of blank-separated hexadecimal UTF-16 code units, "5831 544A".
Public Function U(ByVal codes As String) As String
    Dim parts() As String, i As Long, k As Long, digit As Long, unit As Long
    Dim text As String
    parts = Split(codes, " ")
    For i = LBound(parts) To UBound(parts)
        If Len(parts(i)) > 0 Then
            unit = 0
            For k = 1 To Len(parts(i))
                digit = InStr(1, "0123456789ABCDEF", UCase$(Mid$(parts(i), k, 1))) - 1
                unit = unit * 16 + digit
            Next k
            text = text & ChrW(unit)
        End If
    Next i
    U = text
End Function

Public Function FileExists(ByVal path As String) As Boolean
    Dim attributes As Long
    FileExists = False
    If Len(path) = 0 Then Exit Function
    On Error GoTo Missing
    attributes = GetAttr(path)
    FileExists = ((attributes And vbDirectory) = 0)
    Exit Function
Missing:
    FileExists = False
End Function

' The first of two spellings of a file name that exists in the folder, or "".
Public Function FindInFolder(ByVal folder As String, ByVal name1 As String, _
                             ByVal name2 As String) As String
    Dim sep As String
    sep = Application.PathSeparator
    FindInFolder = ""
    If FileExists(folder & sep & name1) Then
        FindInFolder = folder & sep & name1
    ElseIf FileExists(folder & sep & name2) Then
        FindInFolder = folder & sep & name2
    End If
End Function

' Reads the path list beside the workbook, found under either spelling of its
' name; false when it is missing or has fewer lines than minimum.
Public Function ReadPathList(ByVal name1 As String, ByVal name2 As String, _
                             ByVal minimum As Long, paths() As String, _
                             listPath As String) As Boolean
    ReadPathList = False
    listPath = FindInFolder(ThisWorkbook.Path, name1, name2)
    If Len(listPath) = 0 Then Exit Function
    ReadPathList = (ReadTextLines(listPath, paths) >= minimum)
End Function

Public Sub DeleteFile(ByVal path As String)
    If Not FileExists(path) Then Exit Sub
    On Error GoTo Failed
    Kill path
    Exit Sub
Failed:
End Sub

' Reads a UTF-8 text file into lines (LF ends a line, a CR before it is
' dropped); returns the number of lines, -1 when the file cannot be read.
Public Function ReadTextLines(ByVal path As String, lines() As String) As Long
    Dim f As Integer, size As Long, data() As Byte, isOpen As Boolean
    ReadTextLines = -1
    If Not FileExists(path) Then Exit Function
    On Error GoTo Failed
    f = FreeFile
    Open path For Binary Access Read As #f
    isOpen = True
    size = LOF(f)
    If size > 0 Then
        ReDim data(0 To size - 1)
        Get #f, 1, data
    End If
    Close #f
    isOpen = False
    ReadTextLines = SplitLines(data, size, lines)
    Exit Function
Failed:
    If isOpen Then Close #f
    ReadTextLines = -1
End Function

Private Function SplitLines(data() As Byte, ByVal size As Long, lines() As String) As Long
    Dim count As Long, first As Long, i As Long, breaks As Long
    first = 0
    If size >= 3 Then
        If data(0) = 239 And data(1) = 187 And data(2) = 191 Then first = 3
    End If
    ' The array is sized once, here: resizing it further down the call
    ' chain is not seen by every host's callers.
    breaks = 0
    For i = first To size - 1
        If data(i) = 10 Then breaks = breaks + 1
    Next i
    ReDim lines(0 To breaks)
    count = 0
    For i = first To size - 1
        If data(i) = 10 Then
            lines(count) = LineText(data, first, i - 1)
            count = count + 1
            first = i + 1
        End If
    Next i
    If first < size Then
        lines(count) = LineText(data, first, size - 1)
        count = count + 1
    End If
    SplitLines = count
End Function

Private Function LineText(data() As Byte, ByVal first As Long, ByVal last As Long) As String
    If last >= first Then
        If data(last) = 13 Then last = last - 1
    End If
    LineText = DecodeUtf8(data, first, last)
End Function

' The text of data(first..last) as UTF-8; a malformed sequence gives U+FFFD.
Private Function DecodeUtf8(data() As Byte, ByVal first As Long, ByVal last As Long) As String
    Dim i As Long, b As Long, cp As Long, need As Long, least As Long
    Dim text As String
    i = first
    Do While i <= last
        b = data(i)
        i = i + 1
        least = 0
        need = 0
        If b < 128 Then
            cp = b
        ElseIf b >= 194 And b <= 223 Then
            cp = b And 31
            need = 1
            least = 128
        ElseIf b >= 224 And b <= 239 Then
            cp = b And 15
            need = 2
            least = 2048
        ElseIf b >= 240 And b <= 244 Then
            cp = b And 7
            need = 3
            least = 65536
        Else
            cp = 65533
        End If
        Do While need > 0
            If i > last Then Exit Do
            b = data(i)
            If (b And 192) <> 128 Then Exit Do
            cp = cp * 64 + (b And 63)
            i = i + 1
            need = need - 1
        Loop
        If need > 0 Then
            cp = 65533
        ElseIf cp < least Or cp > 1114111 Or (cp >= 55296 And cp <= 57343) Then
            cp = 65533
        End If
        text = text & CodePointText(cp)
    Loop
    DecodeUtf8 = text
End Function

Private Function CodePointText(ByVal cp As Long) As String
    If cp < 65536 Then
        CodePointText = ChrW(cp)
    Else
        cp = cp - 65536
        CodePointText = ChrW(55296 + cp \ 1024) & ChrW(56320 + (cp Mod 1024))
    End If
End Function

' A decimal number as the C runtime prints it: optional sign, digits with an
' optional point, optional exponent. "nan", "inf" and empty text are not.
Public Function IsNumberText(ByVal text As String) As Boolean
    Dim i As Long, n As Long, digits As Long, c As String
    IsNumberText = False
    text = Trim$(text)
    n = Len(text)
    i = 1
    If n = 0 Then Exit Function
    c = Mid$(text, 1, 1)
    If c = "+" Or c = "-" Then i = 2
    i = SkipDigits(text, i, digits)
    If i <= n Then
        If Mid$(text, i, 1) = "." Then i = SkipDigits(text, i + 1, digits)
    End If
    If digits = 0 Then Exit Function
    If i <= n Then
        c = Mid$(text, i, 1)
        If c = "e" Or c = "E" Then
            i = i + 1
            If i <= n Then
                c = Mid$(text, i, 1)
                If c = "+" Or c = "-" Then i = i + 1
            End If
            digits = 0
            i = SkipDigits(text, i, digits)
            If digits = 0 Then Exit Function
        End If
    End If
    IsNumberText = (i > n)
End Function

Private Function SkipDigits(ByVal text As String, ByVal i As Long, digits As Long) As Long
    Dim c As String
    Do While i <= Len(text)
        c = Mid$(text, i, 1)
        If c < "0" Or c > "9" Then Exit Do
        digits = digits + 1
        i = i + 1
    Loop
    SkipDigits = i
End Function

' Text into a cell, kept as text: a leading character that would start a
' formula is protected by the text prefix.
Public Sub PutText(ByVal cell As Object, ByVal text As String)
    If Len(text) > 0 Then
        Select Case Left$(text, 1)
        Case "=", "+", "-", "@"
            text = "'" & text
        End Select
    End If
    cell.Value = text
End Sub

' A number when the text is one, otherwise the text itself.
Public Sub PutValue(ByVal cell As Object, ByVal text As String)
    If IsNumberText(text) Then
        cell.Value = Val(Trim$(text))
    Else
        PutText cell, text
    End If
End Sub

' A number above its limit, otherwise "---" (also for text that is no number).
Public Sub PutLimited(ByVal cell As Object, ByVal text As String, ByVal limit As Double)
    Dim value As Double
    If IsNumberText(text) Then
        value = Val(Trim$(text))
        If value > limit Then
            cell.Value = value
            Exit Sub
        End If
    End If
    cell.Value = "---"
End Sub

Public Function SheetExists(ByVal name As String) As Boolean
    Dim sheet As Object
    SheetExists = False
    On Error GoTo Missing
    Set sheet = ThisWorkbook.Worksheets(name)
    SheetExists = True
    Exit Function
Missing:
    SheetExists = False
End Function

Public Function SheetNamed(ByVal name As String) As Object
    Set SheetNamed = ThisWorkbook.Worksheets(name)
End Function

' Embeds the picture file (not linked), scaled to fit the cell range and
' centred in it; a missing or unreadable picture leaves the range empty.
Public Sub PlacePicture(ByVal sheet As Object, ByVal path As String, ByVal area As String)
    Dim target As Object, picture As Object, factor As Double
    If Not FileExists(path) Then Exit Sub
    On Error GoTo Failed
    Set target = sheet.Range(area)
    Set picture = sheet.Shapes.AddPicture(path, 0, -1, target.Left, target.Top, -1, -1)
    picture.LockAspectRatio = -1
    factor = (target.Width - 4) / picture.Width
    If (target.Height - 4) / picture.Height < factor Then
        factor = (target.Height - 4) / picture.Height
    End If
    picture.Width = picture.Width * factor
    picture.Left = target.Left + (target.Width - picture.Width) / 2
    picture.Top = target.Top + (target.Height - picture.Height) / 2
    Exit Sub
Failed:
End Sub
